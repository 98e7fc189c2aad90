#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small previews of image, SVG and PDF files: 120 × 120 pixels at most, PNG bytes (kept inside the process).
namespace FileThumbnails {
inline constexpr int sidePixels = 120;
// None when the file cannot be read or its kind has no preview here (HEIC among them). Any thread.
std::optional<QByteArray> make(const QString& path);
} // namespace FileThumbnails
