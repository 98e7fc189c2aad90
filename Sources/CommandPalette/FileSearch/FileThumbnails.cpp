/*
 * Makes PNG bytes of a small preview from an image, SVG or PDF file. make picks a renderer by
 * extension, each renderer fits its picture to a square of sidePixels, and png encodes it. A
 * renderer reports failure as a null image, which png turns into an empty result.
 */
#include "CommandPalette/FileSearch/FileThumbnails.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <poppler-qt6.h>

namespace FileThumbnails {
namespace {

// A very long, thin picture could round to a height of 0, so each side is kept at 1 pixel or more.
QSize fitted(QSize size) { return size.scaled(sidePixels, sidePixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)); }

std::optional<QByteArray> png(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

QImage svg(const QString& path) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    QImage image(fitted(renderer.defaultSize().isEmpty() ? QSize(sidePixels, sidePixels) : renderer.defaultSize()),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and an SVG need not paint its whole area.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage pdf(const QString& path) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1) return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty()) return {};
    // Page sizes are in points, 72 to the inch. For a page of 595 by 842 the longer side gives 842
    // / 72 × dpi = sidePixels.
    const double dpi = 72.0 * sidePixels / std::max(points.width(), points.height());
    return page->renderToImage(dpi, dpi);
}

QImage raster(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Set before read so that decoders able to do so can work at the small size. Fitting in a
    // square also holds if the automatic transform then swaps width and height.
    if (size.isValid()) reader.setScaledSize(fitted(size));
    const QImage image = reader.read();
    if (image.isNull() || size.isValid()) return image;
    return image.scaled(fitted(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QByteArray> make(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("heic")) return std::nullopt;
    if (ext == QLatin1String("svg")) return png(svg(path));
    if (ext == QLatin1String("pdf")) return png(pdf(path));
    return png(raster(path));
}

} // namespace FileThumbnails
