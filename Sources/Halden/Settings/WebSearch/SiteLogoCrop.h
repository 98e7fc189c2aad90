#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

// The centred square of a picture, redrawn at `targetSize` x `targetSize` with smooth scaling, as PNG bytes;
// none when the picture has no width or height (or cannot be encoded).
std::optional<QByteArray> cropToSquarePNG(const QImage& image, int targetSize);

// Logos from a picture file or picture bytes, read no larger than the crop needs (only the centred square,
// scaled down while decoding where the format allows it). Any thread.
namespace SiteLogos {
inline constexpr int logoSide = 64;

// What the well stores for a source it could read: a logo, or none when the crop yields nothing.
struct Crop {
    std::optional<QByteArray> logo;
};
// None when the source cannot be read as a picture (the logo then stays as it was).
std::optional<Crop> fromFile(const QString& path);
std::optional<Crop> fromBytes(const QByteArray& bytes);
std::optional<Crop> fromImage(const QImage& image);
} // namespace SiteLogos
