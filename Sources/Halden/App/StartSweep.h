#pragma once

#include <QString>
#include <QStringList>

// Leftovers of our own interrupted writes, removed once at start while this process holds the single-instance
// lock (no other Quorlin is writing): hidden ".<name>.tmp-XXXXXX" files anywhere in the application folder,
// QSaveFile's "<name>.XXXXXX" beside the palette's files, and kanata check files in the check folder and (where
// older versions wrote them) beside kanata's layout. Returns the removed paths.
namespace StartSweep {

struct Folders {
    QString application;
    QString kanata; // the folder of kanata's layout file
    QString kanataChecks;
};

Folders standardFolders();
QStringList run(const Folders& folders);

} // namespace StartSweep
