#pragma once

#include "Paste/ClipboardEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// "clipboard_history.json" (a compact array of records, newest first, keys in a fixed order) and the folder
// "clipboard_blobs" of "<ID>.bin" files holding the bytes of images and of entries over 64 KiB. The functions do
// the file work of one save or load and may run on any thread; the store orders and schedules them.
namespace ClipboardHistoryFile {

inline constexpr qint64 inlineLimit = 65536;
inline const QString historyFileName = QStringLiteral("clipboard_history.json");
inline const QString blobFolderName = QStringLiteral("clipboard_blobs");

// Images always, other kinds above 64 KiB.
bool needsBlob(const ClipboardEntry& entry);
QString blobName(const QUuid& id);

// The JSON text of the records; blob entries carry "blobName", the others "data".
QByteArray encode(const QList<ClipboardEntry>& entries);

// Writes the missing blob files, the history file and (when nothing failed) removes every other item of the blob
// folder. False when a blob, the folder or the history file could not be written. `stored` receives the ids whose
// bytes are in their blob file now.
bool save(const QList<ClipboardEntry>& entries, const QString& historyPath, const QString& blobFolder,
          QSet<QUuid>* stored = nullptr);

struct Loaded {
    QList<ClipboardEntry> entries; // file order
    int skippedRecords = 0;        // records that could not be decoded (left out one by one)
    bool unreadableDocument = false; // not a JSON array at all: nothing loaded
    std::optional<QString> corruptCopy; // where the file was copied before anything replaces it
    // The first entry that needs a blob and has no readable "<ID>.bin" of its own: the history needs a rewrite.
    bool needsRepair = false;
};
// None when the history file cannot be read (missing). A file with undecodable records is copied to
// "clipboard_history.json.corrupt-<seconds since 1970>" first; anything but a regular file of a size the history
// can have (a FIFO, a link to a device, a huge file) is moved to that name unread, as an unreadable document.
// Blob bytes are not read: entries refer to their files, except blobs stored under another name, which are read
// now so the repair can move them.
std::optional<Loaded> load(const QString& historyPath, const QString& blobFolder);

} // namespace ClipboardHistoryFile
