/*
 * Picks a renderer by file suffix, has it draw into a QImage sized for the thumbnail square, and
 * encodes that as PNG in memory. Each renderer reports failure as a null image, which png turns
 * into no result. The PDF renderer lives in a separate library that is looked up once.
 */
#include "HaldenCore/UI/Thumbnails/FileThumbnails.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLibrary>
#include <QPainter>
#include <QSvgRenderer>

namespace FileThumbnails {
namespace {

// 4000 × 3000 becomes 120 × 90, and smaller pictures are enlarged. A 5000 × 10 strip would get
// height 0, hence the 1-pixel floor.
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
    // New QImage memory is uninitialised, so clear it before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// poppler and its libraries come with the first PDF thumbnail (the module QuorlinPdf), not with every start.
using PdfFirstPage = bool (*)(const QString& path, int sidePixels, QImage& image);

PdfFirstPage pdfFirstPage() {
    // Runs once per process, so a failed search is remembered too and later PDFs get no preview.
    static const PdfFirstPage function = []() -> PdfFirstPage {
        QStringList paths;
        if (QCoreApplication::instance()) {
            const QString folder = QCoreApplication::applicationDirPath();
            paths << folder + QStringLiteral("/libQuorlinPdf.so") << folder + QStringLiteral("/../lib/quorlin/libQuorlinPdf.so");
        }
        paths << QStringLiteral(QUORLIN_PDF_MODULE);
        for (const QString& path : std::as_const(paths)) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary library(path);
            // The returned pointer outlives this QLibrary, so the module must stay loaded.
            library.setLoadHints(QLibrary::PreventUnloadHint);
            if (auto entry = reinterpret_cast<PdfFirstPage>(library.resolve("quorlinPdfFirstPage"))) return entry;
            qWarning().noquote() << "Could not load" << path << ":" << library.errorString();
        }
        return nullptr;
    }();
    return function;
}

QImage pdf(const QString& path) {
    QImage image;
    const PdfFirstPage firstPage = pdfFirstPage();
    if (!firstPage || !firstPage(path, sidePixels, image)) return {};
    return image;
}

QImage raster(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling while reading can spare a full-size decode. The size is taken before rotation, which
    // still fits as the bound is square.
    if (size.isValid()) reader.setScaledSize(fitted(size));
    const QImage image = reader.read();
    if (image.isNull() || size.isValid()) return image;
    return image.scaled(fitted(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QByteArray> make(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    // Refused even where a Qt plugin could decode it.
    if (ext == QLatin1String("heic")) return std::nullopt;
    if (ext == QLatin1String("svg")) return png(svg(path));
    if (ext == QLatin1String("pdf")) return png(pdf(path));
    return png(raster(path));
}

} // namespace FileThumbnails
