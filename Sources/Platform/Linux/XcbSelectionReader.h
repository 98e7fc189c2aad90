#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads one format of an X selection over a connection of its own, so any thread can wait for the owner's
// transfer (large ones come in INCR chunks) without holding up the application's connection.
namespace XcbSelectionReader {
// `display` empty: $DISPLAY. None when there is no owner, the owner refuses the format, or the transfer does
// not end within `timeoutMs` (counted from the last chunk).
std::optional<QByteArray> read(const QByteArray& display, const QString& selection, const QString& type, int timeoutMs = 5000);
} // namespace XcbSelectionReader
