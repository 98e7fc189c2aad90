/*
 * Keeps a mutex-guarded map from vault root path to vault name and answers lookups against it. The
 * map is filled by a scan that reads vault lists and falls back to walking folders, or is replaced
 * by a listing from the command-line client. Scans do their disk work without holding the mutex
 * and raise m_scanning instead, so the lookups, which all take their copy through vaults(), sleep
 * until the new map is stored. Lookups then work on that copy and hold no lock.
 */
#include "CommandPalette/Tools/ObsidianVaultDetector.h"

#include "CommandPalette/Tools/ObsidianCLI.h"
#include "HaldenCore/Core/TextTrim.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrlQuery>

#include <algorithm>

Q_LOGGING_CATEGORY(lcVaultDetector, "com.quorlin.app.ObsidianVaultDetector")

namespace {

// Trailing slashes are dropped first, so "/home/u/Notes/" gives "Notes" and not an empty name. The
// size check stops the loop at "/", whose result is empty. A path without a slash comes back
// whole, because lastIndexOf gives -1 and mid starts at 0.
QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The slash makes prefix tests end at a folder boundary: the root "/n/work" must not claim
// "/n/work2/a.md". A root that already ends in a slash, such as "/", is left alone so that it does
// not become "//".
QString withSlash(const QString& root) { return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'); }

} // namespace

ObsidianVaultDetector::Locations ObsidianVaultDetector::standardLocations() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString home = QDir::homePath();
    return {{config + QStringLiteral("/obsidian/obsidian.json"),
             home + QStringLiteral("/.var/app/md.obsidian.Obsidian/config/obsidian/obsidian.json")},
            {home, home + QStringLiteral("/Documents"), home + QStringLiteral("/Desktop")}};
}

ObsidianVaultDetector::ObsidianVaultDetector(Locations locations, ObsidianCLI* cli)
    : m_locations(std::move(locations)), m_cli(cli) {}

ObsidianVaultDetector::ObsidianVaultDetector(const QString& configHome, const QString& home)
    : ObsidianVaultDetector(Locations{{configHome + QStringLiteral("/obsidian/obsidian.json")},
                                      {home, home + QStringLiteral("/Documents"), home + QStringLiteral("/Desktop")}}) {}

// The instance is created on first use and never deleted, so a pool task that captured it can
// still run late in the program's life.
ObsidianVaultDetector& ObsidianVaultDetector::shared() {
    static ObsidianVaultDetector* detector = new ObsidianVaultDetector(standardLocations());
    return *detector;
}

// Call with m_mutex held. The wait releases the mutex while it sleeps, which lets the scanning
// thread store its result, and holds it again on return. The loop tests the flag again because a
// wake-up alone does not prove that no scan is running.
void ObsidianVaultDetector::waitForScanLocked() const {
    while (m_scanning) m_scanEnded.wait(&m_mutex);
}

QMap<QString, QString> ObsidianVaultDetector::vaults() const {
    QMutexLocker lock(&m_mutex);
    waitForScanLocked();
    return m_vaults;
}

// m_scanned is tested and set under one lock, so only one caller gets past this point. The inner
// block must end before rescan(), which locks the same non-recursive mutex and would otherwise
// deadlock.
void ObsidianVaultDetector::scanIfNeeded() {
    {
        QMutexLocker lock(&m_mutex);
        waitForScanLocked();
        if (m_scanned) return;
        m_scanned = true;
    }
    rescan();
}

// Returns at once, also when a first scan was already claimed. An instance that is not the shared
// one must outlive the queued task, which uses its members.
void ObsidianVaultDetector::startScanInBackground() {
    {
        QMutexLocker lock(&m_mutex);
        if (m_scanned) return;
        m_scanned = true;
        // Set before the task is queued: if the task set it itself, a reader arriving before a
        // pool thread was free would see an empty map.
        m_scanning = true; // readers from now on wait for the result
    }
    QThreadPool::globalInstance()->start([this] {
        const QMap<QString, QString> found = scan(m_locations);
        QMutexLocker lock(&m_mutex);
        m_vaults = found;
        m_scanning = false;
        m_scanEnded.wakeAll();
    });
}

void ObsidianVaultDetector::rescan() {
    {
        QMutexLocker lock(&m_mutex);
        waitForScanLocked();
        m_scanning = true;
    }
    // Runs unlocked because it can take long; m_scanning, set above, keeps readers and other scans
    // waiting meanwhile.
    const QMap<QString, QString> found = scan(m_locations);
    QMutexLocker lock(&m_mutex);
    m_vaults = found;
    m_scanning = false;
    m_scanEnded.wakeAll();
}

// The first list with a usable vault wins and later lists are not merged in. The folder walk runs
// only when every list came up empty.
QMap<QString, QString> ObsidianVaultDetector::scan(const Locations& locations) {
    for (const QString& list : locations.vaultLists) {
        const QMap<QString, QString> listed = readVaultList(list);
        if (!listed.isEmpty()) return listed;
    }
    QMap<QString, QString> found;
    // "Documents" below the home folder is visited twice, once as a child of home and once as a
    // start of its own. The path is the map key, so a vault met twice is stored once, and the
    // second start reaches one level deeper.
    for (const QString& folder : locations.searchFolders) scanDirectory(folder, 0, found);
    return found;
}

// A file that is missing, unreadable or not shaped as expected gives an empty map, which scan()
// takes as the cue to try its next source. The keys of the "vaults" object are ignored; the name
// comes from the last part of each path.
QMap<QString, QString> ObsidianVaultDetector::readVaultList(const QString& file) {
    QMap<QString, QString> vaults;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return vaults;
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll());
    if (!document.isObject()) return vaults;
    const QJsonValue members = document.object().value(QStringLiteral("vaults"));
    if (!members.isObject()) return vaults;
    for (const QJsonValue& member : members.toObject()) {
        const QJsonValue path = member.toObject().value(QStringLiteral("path"));
        // One malformed entry is skipped without losing the others.
        if (!member.isObject() || !path.isString() || path.toString().isEmpty()) continue;
        vaults.insert(path.toString(), lastComponent(path.toString()));
    }
    return vaults;
}

// The start folder has depth 0 and maxDepth is 3, so below "/home/u" the vault "/home/u/a/b/c" is
// found and "/home/u/a/b/c/d" is not. The walk goes on inside a vault, so nested vaults are
// registered too.
void ObsidianVaultDetector::scanDirectory(const QString& folder, int depth, QMap<QString, QString>& into) {
    if (depth > maxDepth) return;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QStringLiteral(".obsidian"))).isDir()) into.insert(folder, lastComponent(folder));
    // Hidden entries and symbolic links are not followed; a folder that cannot be listed gives no children.
    for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        scanDirectory(dir.filePath(child), depth + 1, into);
}

// `done`, if given, runs on each path: client unavailable, listing failed, nothing listed, or
// registry replaced. Without a client it runs before this method returns. The detector must
// outlive the client's callback.
void ObsidianVaultDetector::refreshViaCLI(std::function<void()> done) {
    ObsidianCLI& cli = m_cli ? *m_cli : ObsidianCLI::shared();
    auto finish = [done] { if (done) done(); };
    if (!cli.isAvailable()) return finish();
    cli.listVaults([this, finish](Result<QString, ObsidianCLIError> output) {
        if (!output) {
            qCDebug(lcVaultDetector, "CLI vault listing failed, using existing data: %s",
                    qUtf8Printable(output.error().errorDescription()));
            return finish();
        }
        const QMap<QString, QString> listed = parseVaultsOutput(*output);
        // An empty listing leaves the current map in place. The lock ends with this block, before
        // finish(), so `done` may call vaults() without deadlocking.
        if (!listed.isEmpty()) {
            QMutexLocker lock(&m_mutex);
            waitForScanLocked();
            m_vaults = listed;
            qCInfo(lcVaultDetector, "Refreshed %ld vaults via CLI", long(listed.size()));
        }
        finish();
    });
}

// Each line holds a name, a tab and a path; "Work\t/home/u/Work" becomes the key "/home/u/Work"
// with the value "Work". Lines with fewer than two columns are skipped and further columns
// ignored. A path listed twice keeps its last name.
QMap<QString, QString> ObsidianVaultDetector::parseVaultsOutput(const QString& output) {
    QMap<QString, QString> vaults;
    for (const QString& raw : output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = TextTrim::spacesAndTabs(raw).toString();
        if (line.isEmpty()) continue;
        const QStringList pieces = line.split(QLatin1Char('\t'));
        if (pieces.size() < 2) continue;
        const QString name = TextTrim::spacesAndTabs(pieces[0]).toString();
        const QString path = TextTrim::spacesAndTabs(pieces[1]).toString();
        if (!name.isEmpty() && !path.isEmpty()) vaults.insert(path, name);
    }
    return vaults;
}

QStringList ObsidianVaultDetector::vaultNames() const {
    QStringList names = vaults().values();
    // The values arrive in path order, so they are sorted again by name. The comparison is
    // case-sensitive, and two vaults with the same name both stay in the list.
    std::sort(names.begin(), names.end());
    return names;
}

bool ObsidianVaultDetector::cliAvailable() const { return (m_cli ? *m_cli : ObsidianCLI::shared()).isAvailable(); }

// With nested vaults the longest matching root wins: for roots "/n" and "/n/work", "/n/work/a.md"
// gives the vault at "/n/work" and the relative path "a.md". The match is purely textual, with no
// cleaning of the path, and the root folder itself without a trailing slash belongs to no vault by
// its own entry.
std::optional<ObsidianVaultDetector::VaultInfo> ObsidianVaultDetector::vaultInfo(const QString& path) const {
    // `best` points into this copy, so the copy has to live until the result is built.
    const QMap<QString, QString> all = vaults();
    std::optional<QMap<QString, QString>::const_iterator> best;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!path.startsWith(withSlash(it.key()))) continue;
        if (!best || it.key().size() > (*best).key().size()) best = it;
    }
    if (!best) return std::nullopt;
    return VaultInfo{(*best).value(), path.mid(withSlash((*best).key()).size())};
}

std::optional<QString> ObsidianVaultDetector::vaultRoot(const QString& name) const {
    const QMap<QString, QString> all = vaults();
    // When several vaults share the name, the one with the smallest root path is returned.
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value() == name) return it.key();
    return std::nullopt;
}

std::optional<QUrl> ObsidianVaultDetector::obsidianURL(const QString& path) const {
    const auto info = vaultInfo(path);
    if (!info) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("obsidian"));
    url.setHost(QStringLiteral("open"));
    QUrlQuery query;
    // The values are encoded before they enter the query, so a "&" or "=" in a name cannot split
    // it. Slashes in the file path stay readable: vault "My Notes" with "a/b c.md" gives
    // vault=My%20Notes&file=a/b%20c.md.
    query.addQueryItem(QStringLiteral("vault"), QString::fromLatin1(QUrl::toPercentEncoding(info->vaultName)));
    query.addQueryItem(QStringLiteral("file"), QString::fromLatin1(QUrl::toPercentEncoding(info->relativePath, "/")));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}
