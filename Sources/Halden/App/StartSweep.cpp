/*
 * Names the folders where interrupted writes can leave files and sweeps each one for its own name
 * patterns; run() uses only the folders it is given, so it also works on others than the standard
 * ones.
 */
#include "Halden/App/StartSweep.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/StaleTemporaryFiles.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"

#include <QDir>
#include <QFileInfo>

namespace StartSweep {

Folders standardFolders() {
    const QString kanataFile = KeyboardConfigLocations::detect(QDir::homePath()).kanataFile;
    // absolutePath() is undefined for an empty path, so without a layout file the folder stays an
    // empty string.
    return {AppPaths::applicationFolder(), kanataFile.isEmpty() ? QString() : QFileInfo(kanataFile).absolutePath(),
            KanataConfigFile::checkFolder()};
}

QStringList run(const Folders& folders) {
    using namespace StaleTemporaryFiles;
    QStringList removed = sweep(folders.application, {ownTemporary()}, true);
    removed += sweep(folders.application, {saveFileLeftover(QStringLiteral("frecency.json")),
                                           saveFileLeftover(QStringLiteral("palette-history.json")),
                                           saveFileLeftover(QStringLiteral("file-index.cache"))});
    // Beside the layout the check files are hidden by a leading dot; in the check folder, swept
    // next, they have none.
    removed += sweep(folders.kanata, {withUuid(QStringLiteral(".kanata-check-"), QStringLiteral(".kbd"))});
    removed += sweep(folders.kanataChecks, {withUuid(QStringLiteral("kanata-check-"), QStringLiteral(".kbd"))});
    return removed;
}

} // namespace StartSweep
