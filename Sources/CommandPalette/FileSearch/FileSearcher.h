#pragma once

#include "CommandPalette/FileSearch/FileIndex.h"
#include "CommandPalette/FileSearch/FileItems.h"
#include "CommandPalette/PaletteServices.h"
#include "HaldenCore/Sections/FinderConfig.h"
#include "Platform/DesktopSearch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

// The palette's file mode: index hits first, desktop search phases merged in, best 30 delivered as file items
// (again with thumbnails). Starts the index from the file manager settings' folder shortcuts. Main thread.
class FileSearcher : public QObject, public PaletteFileSearch {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<FileIndex> fileIndex;              // default: FileIndex::shared()
        std::function<FinderConfig()> finderConfig;         // default: the configuration's finder section
        std::shared_ptr<DesktopSearch> desktopSearch;       // default: the registry's (none: index hits only)
        FileItems::VaultCheck inVault;                      // none: no vault is known
        std::function<void(const QString&)> notice;         // the HUD; default: HaldenHUD
        std::function<std::optional<QByteArray>(const QString&)> thumbnail; // default: FileThumbnails::make
        QString homePath;                                   // default: the user's home folder
        QStringList applicationFolders;                     // default: the XDG applications folders
        bool startIndex = true;                             // false: creating does not bootstrap (tests)
    };

    static constexpr int indexLimit = 50;
    static constexpr int recentLimit = 30;
    static constexpr int deliveredLimit = 30;
    static constexpr int phaseLimit = 200;
    static constexpr int debounceMs = 80;

    explicit FileSearcher(Dependencies dependencies, QObject* parent = nullptr);
    ~FileSearcher() override;

    // PaletteFileSearch
    QList<FileIndexHit> searchIndex(const QString& query, const std::optional<QSet<QString>>& extensions, int limit) override;
    void search(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep) override;
    void cancelAll() override;
    void loadRecentItems(const std::optional<QSet<QString>>& extensions,
                         std::function<void(QList<CommandItem>)> completion) override;
    void setOnResults(std::function<void(QList<CommandItem>)> onResults) override { m_onResults = std::move(onResults); }
    void rebuildIndex() override;

    void ensureIndexBuilt();
    bool indexBuilt() const { return m_indexBuilt; }
    int searchGeneration() const { return m_searchGeneration; }

    struct IndexConfiguration {
        QStringList directories;
        QSet<QString> excludedComponents;
        QStringList excludedPaths;
        QMap<QString, int> depthOverrides;
        bool operator==(const IndexConfiguration&) const = default;
    };
    IndexConfiguration indexConfiguration() const;
    static QStringList indexingDirectories(const QList<AppLauncherBinding>& shortcuts, const QString& homePath);
    static QString fileSearchWildcardPattern(const QString& text);
    bool shouldExclude(const QString& path, bool deepSearch) const;
    // A desktop entry in an applications folder: the palette lists it as an application, never as a file.
    bool isApplicationEntry(const QString& path) const;
    static const QSet<QString>& excludedPathComponents();

private:
    enum Phase { local, global, cloud, deep, phaseCount };
    void startPhase(Phase phase, const QString& text, const std::optional<QSet<QString>>& extensions);
    void phaseFinished(Phase phase, int token, const QStringList& paths);
    void cancelSpotlightOnly();
    void debouncedDeliver();
    void deliver();
    int scorePath(const QString& path, const QStringList& tokens) const;
    void generateThumbnails(const QList<CommandItem>& items, int generation);

    Dependencies m_deps;
    std::function<void(QList<CommandItem>)> m_onResults;
    bool m_indexBuilt = false;
    IndexConfiguration m_builtConfiguration; // what the last bootstrap was given
    std::unique_ptr<DesktopSearchRun> m_runs[phaseCount];
    int m_runTokens[phaseCount] = {};
    int m_nextToken = 0;
    QList<FileIndexHit> m_indexPaths;
    QStringList m_phasePaths[phaseCount];
    QString m_currentQuery;
    bool m_isDeepSearchActive = false;
    int m_searchGeneration = 0;
    int m_thumbnailGeneration = 0;
    bool m_unavailableLogged = false;
    QTimer m_deliverDebounce;
};
