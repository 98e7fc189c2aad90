/*
 * Shows the file settings pane and the filter editor without a real index behind them. The index
 * is a set of functions that return fixed figures, and the settings live in a temporary folder
 * shared by later calls. The pane is built first and then opened up through its own methods, so
 * the picture includes sections that may start closed. The sheet is filled in the same way,
 * through its text fields.
 */
#include "FilesGallery.h"

#include "Halden/Settings/Files/FileTypeFiltersCard.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/Files/IndexStatusSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// A search index half-way through a rebuild: one root still scanning, one open with every kind of subfolder.
IndexStatusSource sampleIndex() {
    // The lambdas outlive this function, so they hold their own copy of the home path.
    const QString home = QDir::homePath();
    IndexStatusSource s;
    s.directoryStats = [home] {
        return QList<FileIndexDirectoryStat>{{home + "/Projects", 12840}, {home + "/Documents", 0}, {"/srv/media", 5312}};
    };
    s.scanningDirs = [] { return QSet<QString>{"Documents"}; };
    s.isIndexing = [] { return true; };
    // Worked out anew on each call, so the last update stays 300 seconds, or five minutes, in the
    // past however long the gallery is open.
    s.lastUpdated = [] { return std::optional<QDateTime>(QDateTime::currentDateTime().addSecs(-300)); };
    // Answers for the Projects root alone; other roots get an empty list. The number is the depth
    // below the root: app is 1, app/src 2, app/src/ui 3 and its icons folder 4. The flags vary so
    // that rows differ: notes sets the first, build the second, private the second and third.
    s.indexedSubdirectories = [home](const QString& root) {
        if (root != home + "/Projects") return QList<FileIndexSubdirectory>();
        return QList<FileIndexSubdirectory>{{root + "/app", 1, false, false, false},
                                            {root + "/app/src", 2, false, false, false},
                                            {root + "/app/src/ui", 3, false, false, false},
                                            {root + "/app/src/ui/icons", 4, false, false, false},
                                            {root + "/build", 1, false, true, false},
                                            {root + "/notes", 1, true, false, false},
                                            {root + "/private", 1, false, true, true}};
    };
    s.rebuild = [] {};
    return s;
}

// The folder is declared before the config that uses it, so it is also removed after it. The fill
// runs on the first call only; otherwise its appended shortcut and filter would pile up.
ConfigManager& sampleConfig() {
    static QTemporaryDir dir;
    static ConfigManager config(dir.path());
    static const bool filled = [] {
        config.updateConfig([](HaldenConfig& c) {
            c.finder.folderShortcuts << AppLauncherBinding::make("folder.projects", 35, std::nullopt, {}, "Projects",
                                                                 QDir::homePath() + "/Projects");
            // Covers the home folder itself, a folder inside it and one outside it with a long
            // name.
            c.finder.excludedFolders = {"~", "~/Projects/private", "/mnt/backup/old-archives-2019"};
            c.finder.fileTypeFilters << CustomFileTypeFilter{"x", "empty", "empty", {}, "made.up.symbol"};
        });
        return true;
    }();
    (void)filled;
    return config;
}

QWidget* filesPane() {
    // The callback answers with no value whatever it is asked, so nothing is picked here.
    auto* pane = new FinderPane(sampleConfig(), {[](const QString&, const QString&) { return std::optional<QString>(); }, sampleIndex()});
    if (!pane->advanced()->isExpanded()) pane->advanced()->toggle();
    // The path has to be spelled exactly as the root in sampleIndex(), since subfolders are
    // returned for that string alone.
    pane->indexStatus()->toggle(QDir::homePath() + "/Projects");
    return pane;
}

// The fields are set after construction, so the sheet shows edited text and not the values of the
// filter it was given. Both callbacks are empty, so nothing entered here is stored.
QWidget* filterSheet() {
    auto* sheet = new FilterEditSheet({"new", "", "", {}, "doc"}, true, [](const CustomFileTypeFilter&) {}, [] {});
    sheet->aliasField()->setText("Img-2");
    sheet->iconField()->setText("photo");
    sheet->extensionsField()->setText("png, jpg, gif");
    return sheet;
}

} // namespace

QList<GallerySection> filesGallerySections() {
    return {
        {QStringLiteral("files-pane"), QSize(760, 2600), filesPane},
        {QStringLiteral("files-filter-sheet"), QSize(480, 420), filterSheet},
    };
}
