/*
 * Builds clipboard entries with fresh identifiers and encoded single-colour images in memory, so
 * tests need no files.
 */
#pragma once

#include "Paste/ClipboardEntry.h"

#include <QBuffer>
#include <QImage>

// Entries and images for the clipboard tests.
namespace ClipboardFixtures {

// The default time is taken anew at each call. An empty preview is replaced by the first 200 bytes
// of the data, read as UTF-8.
inline ClipboardEntry entry(ClipboardContentType type, const QByteArray& data, bool pinned = false,
                            const QString& preview = {}, QDateTime created = QDateTime::currentDateTimeUtc()) {
    return ClipboardEntry(QUuid::createUuid(), type, preview.isEmpty() ? QString::fromUtf8(data.left(200)) : preview,
                          data, std::nullopt, std::nullopt, std::nullopt, created, pinned, false);
}
inline ClipboardEntry text(const QByteArray& data, bool pinned = false) {
    return entry(ClipboardContentType::plainText, data, pinned);
}

inline QByteArray image(int width, int height, const char* format = "PNG") {
    QImage img(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the fill makes the picture the same on every run.
    img.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

} // namespace ClipboardFixtures
