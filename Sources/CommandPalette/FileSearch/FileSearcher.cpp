/*
 * Answers a query from two sources: the file index, asked on a pool thread, and desktop search
 * runs, one per phase. Both put their paths into members, and deliver merges, ranks and cuts them
 * into one list for the results callback, then has thumbnails made and sends the list again. Each
 * new search or cancel raises m_searchGeneration, and each run has its own token, so late answers
 * are recognised and dropped. Members are touched on the main thread only; pool jobs work on
 * copies and post their results back.
 */
#include "CommandPalette/FileSearch/FileSearcher.h"

#include "HaldenCore/UI/Thumbnails/FileThumbnails.h"
#include "CommandPalette/FuzzyMatcher.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThreadPool>

Q_LOGGING_CATEGORY(fileSearchLog, "com.quorlin.FileSearch")

namespace {
// With home "/home/u", "~/Docs" becomes "/home/u/Docs", because mid(1) keeps the slash. Forms such
// as "~bob/x" come back unchanged.
QString expandTilde(const QString& path, const QString& home) {
    if (path == QLatin1String("~")) return home;
    if (path.startsWith(QLatin1String("~/"))) return home + path.mid(1);
    return path;
}
} // namespace

FileSearcher::FileSearcher(Dependencies dependencies, QObject* parent) : QObject(parent), m_deps(std::move(dependencies)) {
    // Only what the caller left empty is filled in. desktopSearch can still be null afterwards,
    // which startPhase checks for.
    if (!m_deps.fileIndex) m_deps.fileIndex = FileIndex::shared();
    if (!m_deps.finderConfig) m_deps.finderConfig = [] { return ConfigManager::shared().config().finder; };
    if (!m_deps.desktopSearch) m_deps.desktopSearch = PlatformRegistry::shared().get<DesktopSearch>();
    if (!m_deps.notice) m_deps.notice = [](const QString& text) { HaldenHUD::shared().showError(text); };
    if (!m_deps.thumbnail) m_deps.thumbnail = FileThumbnails::make;
    if (m_deps.homePath.isEmpty()) m_deps.homePath = QDir::homePath();
    if (m_deps.applicationFolders.isEmpty())
        m_deps.applicationFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    m_deliverDebounce.setSingleShot(true);
    m_deliverDebounce.setInterval(debounceMs);
    connect(&m_deliverDebounce, &QTimer::timeout, this, &FileSearcher::deliver);
    // Changed folder shortcuts, excluded folders or depths: the index is bootstrapped again with them.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) {
        // Before the first build there is nothing to redo, as ensureIndexBuilt reads the
        // configuration itself. The comparison keeps unrelated settings changes from starting
        // another bootstrap.
        if (m_indexBuilt && indexConfiguration() != m_builtConfiguration) rebuildIndex();
    });
    if (m_deps.startIndex) ensureIndexBuilt();
}

FileSearcher::~FileSearcher() = default;

// --- the index ------------------------------------------------------------------------------------------------------

const QSet<QString>& FileSearcher::excludedPathComponents() {
    static const QSet<QString> set = {".Trash", "DerivedData", "node_modules", ".build", ".git", "__pycache__", ".cache"};
    return set;
}

QStringList FileSearcher::indexingDirectories(const QList<AppLauncherBinding>& shortcuts, const QString& homePath) {
    QStringList out;
    for (const AppLauncherBinding& b : shortcuts) {
        if (!b.folderPath) continue;
        // Paths are standardized before the duplicate check, so two spellings of one folder give
        // one entry, at the place of the first.
        const QString path = FileIndexPaths::standardized(expandTilde(*b.folderPath, homePath));
        if (!out.contains(path)) out.append(path);
    }
    return out;
}

FileSearcher::IndexConfiguration FileSearcher::indexConfiguration() const {
    const FinderConfig finder = m_deps.finderConfig();
    IndexConfiguration c;
    c.directories = indexingDirectories(finder.folderShortcuts, m_deps.homePath);
    c.excludedComponents = excludedPathComponents();
    for (const QString& e : finder.excludedFolders) c.excludedPaths.append(expandTilde(e, m_deps.homePath));
    // folderDepths is keyed by the path as the shortcut spells it, the override by the directory.
    // A shortcut "~/Work" with depth 3 thus yields "/home/u/Work" with 3; directories without a
    // match get no override.
    for (const QString& d : c.directories)
        for (const AppLauncherBinding& s : finder.folderShortcuts)
            if (s.folderPath && expandTilde(*s.folderPath, m_deps.homePath) == d && finder.folderDepths.contains(*s.folderPath))
                c.depthOverrides[d] = int(finder.folderDepths.value(*s.folderPath));
    return c;
}

void FileSearcher::ensureIndexBuilt() {
    if (m_indexBuilt) return;
    // Set before the job runs, so it means that a bootstrap was started, not that it has finished.
    // Repeated calls therefore queue nothing, and searches may meanwhile query an index that is
    // still filling.
    m_indexBuilt = true;
    const IndexConfiguration c = indexConfiguration();
    m_builtConfiguration = c;
    // The job holds its own reference to the index and a copy of the configuration, so it can
    // outlive this object.
    auto index = m_deps.fileIndex;
    QThreadPool::globalInstance()->start(
        [index, c] { index->bootstrap(c.directories, c.excludedComponents, c.excludedPaths, c.depthOverrides); });
}

void FileSearcher::rebuildIndex() {
    // Clearing the flag lets ensureIndexBuilt run again, which also records the new configuration.
    // A bootstrap already under way is not waited for.
    m_indexBuilt = false;
    ensureIndexBuilt();
}

QList<FileIndexHit> FileSearcher::searchIndex(const QString& query, const std::optional<QSet<QString>>& extensions, int limit) {
    // Runs on the calling thread, unlike search. The limit applies before desktop entries are
    // removed, so fewer rows than the limit can come back even when more would match.
    QList<FileIndexHit> hits = m_deps.fileIndex->search(query, extensions, limit);
    hits.removeIf([this](const FileIndexHit& hit) { return isApplicationEntry(hit.path); });
    return hits;
}

// --- searching --------------------------------------------------------------------------------------------------------

QString FileSearcher::fileSearchWildcardPattern(const QString& text) {
    // "annual  report" becomes "*annual*report*", so the words must occur in that order with
    // anything between them. Text made of spaces alone has no pieces and is wrapped as it is.
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return QLatin1Char('*') + text + QLatin1Char('*');
    return QLatin1Char('*') + pieces.join(QLatin1Char('*')) + QLatin1Char('*');
}

void FileSearcher::search(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep) {
    // Stops the old runs before the state below is reset. The generation taken next is the one
    // this search's answers must still match on arrival.
    cancelAll();
    const int generation = ++m_searchGeneration;
    m_currentQuery = query;
    m_isDeepSearchActive = deep;
    m_indexPaths.clear();
    for (QStringList& paths : m_phasePaths) paths.clear();
    // Comes after the cancel, so no earlier answer can refill the list that is cleared here.
    if (query.isEmpty()) {
        if (m_onResults) m_onResults({});
        return;
    }
    ensureIndexBuilt();

    // The worker only carries this pointer along; it is checked and used back on the main thread,
    // where the searcher may have been destroyed in the meantime.
    QPointer<FileSearcher> self(this);
    auto index = m_deps.fileIndex;
    QThreadPool::globalInstance()->start([self, index, query, extensions, generation, deep] {
        QList<FileIndexHit> rows = index->search(query, extensions, indexLimit);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // Posted to the application object rather than to the searcher, whose lifetime the worker
        // cannot rely on.
        QMetaObject::invokeMethod(
            app,
            [self, rows = std::move(rows), generation, deep] {
                if (!self || self->m_searchGeneration != generation) return; // a newer search runs
                self->m_indexPaths = rows;
                // Index rows go out at once, without the debounce, so they do not wait for desktop
                // search.
                self->deliver();
                // Five or more index rows end the desktop runs of a normal search. A deep search
                // keeps its run whatever the index found.
                if (!deep && rows.size() > 4) self->cancelSpotlightOnly();
            },
            Qt::QueuedConnection);
    });

    if (!deep) {
        startPhase(local, query, extensions);
        startPhase(global, query, extensions);
        startPhase(cloud, query, extensions);
    } else {
        startPhase(Phase::deep, query, extensions);
    }
}

void FileSearcher::startPhase(Phase phase, const QString& text, const std::optional<QSet<QString>>& extensions) {
    if (!m_deps.desktopSearch) return;
    using S = DesktopSearchQuery::Scope;
    DesktopSearchQuery q;
    switch (phase) {
    case local:
        q.folders = {m_deps.homePath + QStringLiteral("/Desktop"), m_deps.homePath + QStringLiteral("/Documents"),
                     m_deps.homePath + QStringLiteral("/Downloads")};
        q.scopes = {S::home};
        break;
    case global: q.scopes = {S::computer}; break;
    case cloud: q.scopes = {S::cloudDocuments, S::cloudData}; break;
    case Phase::deep: q.scopes = {S::computer, S::mountedVolumes}; break;
    case phaseCount: return;
    }
    q.namePattern = fileSearchWildcardPattern(text);
    q.extensions = extensions;
    // Numbers are never reused between runs, so an answer can be matched to the exact run that
    // asked, even after its phase was started again.
    const int token = ++m_nextToken;
    QPointer<FileSearcher> self(this);
    auto run = m_deps.desktopSearch->start(q, [self, phase, token](const QStringList& paths) {
        if (self) self->phaseFinished(phase, token, paths);
    });
    if (!run) {
        // Desktop search that is not there gives nothing: the index answers alone.
        if (!std::exchange(m_unavailableLogged, true)) qCInfo(fileSearchLog) << run.error().description();
        // Only a deep search tells the user, since it depends on desktop search; a normal one is
        // just logged, and once per searcher.
        if (phase == Phase::deep && m_deps.notice) m_deps.notice(run.error().description());
        return;
    }
    // Storing the run destroys any former one in this slot. phaseFinished accepts answers only
    // after the run and token are stored, so start must not call back before it returns.
    m_runs[phase] = std::move(*run);
    m_runTokens[phase] = token;
}

void FileSearcher::phaseFinished(Phase phase, int token, const QStringList& paths) {
    if (!m_runs[phase] || m_runTokens[phase] != token) return; // a stopped or replaced run
    QStringList kept;
    // The limit counts received paths, not kept ones: of 500 paths the first 200 are examined, and
    // fewer may remain.
    for (qsizetype i = 0; i < paths.size() && i < phaseLimit; ++i)
        if (!paths[i].isEmpty() && !shouldExclude(paths[i], m_isDeepSearchActive)) kept.append(paths[i]);
    // Replaces the phase's earlier list, so an answer must hold the complete result of its run.
    m_phasePaths[phase] = kept;
    debouncedDeliver();
}

bool FileSearcher::shouldExclude(const QString& path, bool deepSearch) const {
    static const QSet<QString> deepComponents = {".swiftpm", "Pods", "Carthage", "vendor", "dist", "target", "venv",
                                                 ".venv", "site-packages", "pkgs", "conda-meta", "Cache", "Caches", "tmp"};
    static const QStringList deepPrefixes = {"/System/", "/private/var/folders/", "/private/var/tmp/", "/private/tmp/",
                                             "/private/var/cache/", "/Library/Caches/", "/cores/"};
    if (isApplicationEntry(path)) return true;
    // Slashes on both sides demand a whole component below the root of the match:
    // "/src/vendor/a.c" contains "vendor", but "/src/vendors/a.c" and the path "/src/vendor"
    // itself do not.
    auto containsComponent = [&path](const QString& c) { return path.contains(QLatin1Char('/') + c + QLatin1Char('/')); };
    for (const QString& c : excludedPathComponents())
        if (containsComponent(c)) return true;
    if (deepSearch) {
        for (const QString& c : deepComponents)
            if (containsComponent(c)) return true;
        for (const QString& p : deepPrefixes)
            if (path.startsWith(p)) return true;
    }
    // An excluded folder hides itself and what lies below it, not siblings that merely share its first letters.
    for (const QString& folder : m_deps.finderConfig().excludedFolders) {
        // Trailing slashes go first, as "/data/old/" would otherwise be compared as "/data/old//"
        // and match nothing below it.
        QString e = expandTilde(folder, m_deps.homePath);
        while (e.size() > 1 && e.endsWith(QLatin1Char('/'))) e.chop(1);
        if (path == e || path.startsWith(e + QLatin1Char('/'))) return true;
    }
    return false;
}

bool FileSearcher::isApplicationEntry(const QString& path) const {
    if (!path.endsWith(QLatin1String(".desktop"))) return false;
    for (QString folder : m_deps.applicationFolders) {
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
        // The added slash keeps a folder "/usr/share/applications" from also claiming
        // "/usr/share/applications-old/x.desktop".
        if (path.startsWith(folder + QLatin1Char('/'))) return true;
    }
    return false;
}

void FileSearcher::cancelSpotlightOnly() {
    // The caller has just delivered, including phase paths that had arrived, so a pending delivery
    // would add nothing. The generation stays as it is, which keeps the thumbnails of that
    // delivery valid.
    m_deliverDebounce.stop();
    for (Phase p : {local, global, cloud}) {
        m_runs[p].reset();
        m_runTokens[p] = 0;
    }
}

void FileSearcher::cancelAll() {
    // Answers of the index and thumbnails still on their way are dropped when they arrive.
    ++m_searchGeneration;
    ++m_thumbnailGeneration;
    m_deliverDebounce.stop();
    // Covers the deep slot too. Token 0 is never given to a run, because the counter is raised
    // before its first use.
    for (int p = 0; p < phaseCount; ++p) {
        m_runs[p].reset();
        m_runTokens[p] = 0;
    }
}

// Each call restarts the timer, so answers at 0 and 50 ms cause one delivery at 130 ms.
void FileSearcher::debouncedDeliver() { m_deliverDebounce.start(); }

// Adds up the fuzzy score of each word against the lower-cased name without its extension. One
// word that does not match makes the total 0, which ranks the path low but does not remove it.
int FileSearcher::scorePath(const QString& path, const QStringList& tokens) const {
    if (tokens.isEmpty()) return 0;
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot + 1 < name.size()) name.truncate(dot);
    name = name.toLower();
    int sum = 0;
    for (const QString& t : tokens) {
        const auto s = FuzzyMatcher::score(t, name);
        if (!s) return 0;
        sum += *s;
    }
    return sum;
}

void FileSearcher::deliver() {
    const int generation = m_searchGeneration;
    const QStringList tokens = m_currentQuery.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QSet<QString> seen;
    struct Scored {
        QString path;
        int score;
    };
    QList<Scored> results;
    QHash<QString, bool> folders;
    for (const FileIndexHit& hit : m_indexPaths) {
        // Index rows enter first, so a path that desktop search also found keeps the index's score
        // and its known folder flag.
        if (seen.contains(hit.path) || isApplicationEntry(hit.path)) continue;
        seen.insert(hit.path);
        results.append({hit.path, hit.score});
        folders.insert(hit.path, hit.isFolder);
    }
    QStringList candidates;
    if (m_isDeepSearchActive) {
        candidates = m_phasePaths[deep];
    } else {
        candidates = m_phasePaths[local] + m_phasePaths[cloud];
        // Global hits on mounted volumes are held back here and considered again after sorting.
        for (const QString& p : m_phasePaths[global])
            if (!p.startsWith(QLatin1String("/Volumes/"))) candidates.append(p);
    }
    for (const QString& p : candidates) {
        if (seen.contains(p)) continue;
        seen.insert(p);
        results.append({p, scorePath(p, tokens)});
    }
    // Stability matters for equal scores: they stay in the order index, local, cloud, global.
    std::stable_sort(results.begin(), results.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QStringList paths;
    for (const Scored& s : results) paths.append(s.path);
    // With four or fewer results the held-back volume paths are appended unsorted, below
    // everything else; with five they are left out.
    if (!m_isDeepSearchActive && paths.size() <= 4)
        for (const QString& p : m_phasePaths[global])
            if (p.startsWith(QLatin1String("/Volumes/")) && !seen.contains(p)) {
                seen.insert(p);
                paths.append(p);
            }
    // Cutting before the items are built limits the vault check to 30 paths per delivery.
    if (paths.size() > deliveredLimit) paths.resize(deliveredLimit);
    QList<CommandItem> items;
    for (const QString& p : paths) {
        // Only index rows know whether they are folders; for the rest makeItem guesses from the
        // name.
        const std::optional<bool> folder = folders.contains(p) ? std::optional<bool>(folders.value(p)) : std::nullopt;
        if (auto item = FileItems::makeItem(p, folder, m_deps.homePath, m_deps.inVault)) items.append(*item);
    }
    // Called with an empty list too, so rows of an earlier delivery do not linger.
    if (m_onResults) m_onResults(items);
    generateThumbnails(items, generation);
}

void FileSearcher::generateThumbnails(const QList<CommandItem>& items, int generation) {
    // Deliveries of one search share its generation, so the pass number tells them apart: when a
    // phase answer triggers a second delivery, thumbnails made for the first are dropped instead
    // of bringing back its older list.
    const int pass = ++m_thumbnailGeneration;
    QList<QPair<qsizetype, QString>> candidates;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].filePath && FileItems::hasThumbnailExtension(*items[i].filePath)) candidates.append({i, *items[i].filePath});
    if (candidates.isEmpty()) return;
    QPointer<FileSearcher> self(this);
    auto make = m_deps.thumbnail;
    QThreadPool::globalInstance()->start([self, make, candidates, items, generation, pass] {
        QList<QPair<qsizetype, QByteArray>> made;
        // Positions refer to the copy of items captured with them, so they stay valid whatever is
        // delivered meanwhile. A path without a thumbnail is skipped and its item keeps its icon.
        for (const auto& [position, path] : candidates)
            if (auto bytes = make(path)) made.append({position, *bytes});
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, made, items, generation, pass] {
                // All previews arrive in one further delivery, or none follows if nothing could be
                // made.
                if (made.isEmpty() || !self || self->m_searchGeneration != generation || self->m_thumbnailGeneration != pass)
                    return;
                QList<CommandItem> updated = items;
                for (const auto& [position, bytes] : made) updated[position] = FileItems::withThumbnail(updated[position], bytes);
                if (self->m_onResults) self->m_onResults(updated);
            },
            Qt::QueuedConnection);
    });
}

void FileSearcher::loadRecentItems(const std::optional<QSet<QString>>& extensions,
                                   std::function<void(QList<CommandItem>)> completion) {
    ensureIndexBuilt();
    // No generation is taken, so a later search or cancelAll does not stop this load. The
    // completion runs on the main thread, and not at all if the searcher is gone by then.
    QPointer<FileSearcher> self(this);
    auto index = m_deps.fileIndex;
    QThreadPool::globalInstance()->start([self, index, extensions, completion = std::move(completion)] {
        // A missing and an empty extension set both mean no filter.
        const QList<FileIndexHit> rows = extensions && !extensions->isEmpty() ? index->recentItems(*extensions, recentLimit)
                                                                              : index->recentAll(recentLimit);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, rows, completion] {
                if (!self) return;
                QList<CommandItem> items;
                for (const FileIndexHit& r : rows) {
                    if (self->isApplicationEntry(r.path)) continue;
                    if (auto item = FileItems::makeItem(r.path, r.isFolder, self->m_deps.homePath, self->m_deps.inVault))
                        items.append(*item);
                }
                completion(items);
            },
            Qt::QueuedConnection);
    });
}
