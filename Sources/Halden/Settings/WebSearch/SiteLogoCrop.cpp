#include "Halden/Settings/WebSearch/SiteLogoCrop.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

std::optional<QByteArray> cropToSquarePNG(const QImage& image, int targetSize) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0 || targetSize <= 0) return std::nullopt;
    const int side = std::min(w, h);
    const QImage square = image.copy((w - side) / 2, (h - side) / 2, side, side);
    const QImage canvas = square.scaled(targetSize, targetSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

namespace SiteLogos {

namespace {

// Reads only the centred square, and for a picture much larger than the logo at a reduced size (kept at twice
// the logo's side or more, so the final smooth scaling still has pixels to average).
std::optional<Crop> read(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.width() <= 0 || size.height() <= 0) return Crop{};
        const int side = std::min(size.width(), size.height());
        reader.setClipRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
        const int reduced = std::max(logoSide * 2, side / 8);
        if (side > reduced) reader.setScaledSize(QSize(reduced, reduced));
    }
    const QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    return fromImage(picture);
}

} // namespace

std::optional<Crop> fromFile(const QString& path) {
    QImageReader reader(path);
    return read(reader);
}

std::optional<Crop> fromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    return read(reader);
}

std::optional<Crop> fromImage(const QImage& image) { return Crop{cropToSquarePNG(image, logoSide)}; }

} // namespace SiteLogos
