#pragma once

#include <QString>

class QSaveFile;

// Our own folders and files owner-only from the moment they are made, whatever the umask. Existing ones keep
// their mode.
namespace OwnerOnly {

// Makes the folder and any missing parents 0700; true when the folder exists afterwards.
bool makeFolder(const QString& path);

// Opens the save file for writing; when its target does not exist yet, the new file will be 0600.
bool openSaveFile(QSaveFile& file);

} // namespace OwnerOnly
