#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes of the palette's own files ("frecency.json", "palette-history.json") run one after another on one
// background thread, so the newest content is always the last one written.
namespace PaletteFiles {

// Atomically replaces `path` with `bytes`; false on any failure. Any thread.
bool writeAtomically(const QString& path, const QByteArray& bytes);
// Runs `work` on the palette's serial writer thread.
void runSerially(std::function<void()> work);
// Waits until every queued write has finished (quit, tests).
void waitForWrites();

} // namespace PaletteFiles
