#include "CommandPalette/Tools/ObsidianModule.h"

#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Core/WorkerTask.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcObsidian, "com.quorlin.app.ObsidianModule")

namespace {

constexpr int recentLimit = 20;
constexpr int filenameLimit = 20;
// Used twice: as the limit asked of the program and as the cap on the entries parsed from its
// output.
constexpr int contentLimit = 10;

// Cuts at the last dot, so "a.b.md" gives "a.b". A leading dot is not taken as an extension: ".md"
// stays ".md" and does not become empty.
QString baseName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

// m_cli and m_detector are initialised from m_deps, not from the moved-from parameter. This relies
// on m_deps being declared before them in the class.
ObsidianModule::ObsidianModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_cli(m_deps.cli ? m_deps.cli : &ObsidianCLI::shared()),
      m_detector(m_deps.detector ? m_deps.detector : &ObsidianVaultDetector::shared()) {
    if (!m_deps.openURL) m_deps.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_deps.openFile) m_deps.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // Without a clipboard function the copy is skipped silently, so callers need not test for one.
    if (!m_deps.copyText) m_deps.copyText = [](const QString&) {};
    if (!m_deps.now) m_deps.now = [] { return QDateTime::currentDateTime(); };
    setEnabled(true);
}

// --- index ------------------------------------------------------------------------------------------------------

void ObsidianModule::activate() {
    buildIndex(true);
    QPointer<ObsidianModule> self(this);
    m_cli->checkAvailability([self] {
        if (!self) return;
        self->m_cliAvailable = self->m_cli->isAvailable();
        qCInfo(lcObsidian, "Obsidian: cli=%d", int(self->m_cliAvailable));
    });
}

void ObsidianModule::rebuildIndex() { buildIndex(false); }

// The registry scan (when it never ran), the vault resolution and the walk run on the pool; the last build to
// finish decides.
void ObsidianModule::buildIndex(bool logged) {
    struct Built {
        Vault vault;
        QList<VaultFile> files;
    };
    ObsidianVaultDetector* detector = m_detector;
    // Copied here because the worker must not read m_config, which can change on the main thread
    // meanwhile. The worker function uses just these two copies and static methods, no member of
    // the module.
    const std::optional<QString> preferred = m_config.preferredVault;
    runOnWorker<Built>(
        this,
        [detector, preferred] {
            detector->scanIfNeeded();
            Built built;
            built.vault = resolveVault(detector->vaults(), preferred);
            built.files = enumerateVaultFiles(built.vault.root);
            return built;
        },
        [this, logged](Built built) {
            m_vault = built.vault;
            m_vaultFiles = built.files;
            if (logged)
                qCInfo(lcObsidian, "Indexed %ld vault files in %s", long(m_vaultFiles.size()),
                       qUtf8Printable(m_vault.name.value_or(QStringLiteral("unknown"))));
            // Called after both members are replaced, so a listener reads the new vault and the
            // new notes.
            if (onIndexBuilt) onIndexBuilt();
        });
}

// The map goes from root path to vault name, and its order is by path. With "/a/Home" named "Home"
// and "/b/Work" named "Work", a preference for "Work" picks "/b/Work", while an unknown name falls
// back to "/a/Home". If two vaults share the preferred name, the smaller path wins.
ObsidianModule::Vault ObsidianModule::resolveVault(const QMap<QString, QString>& vaults,
                                                   const std::optional<QString>& preferred) {
    if (preferred)
        for (auto it = vaults.cbegin(); it != vaults.cend(); ++it)
            if (it.value() == *preferred) return {it.key(), it.value()};
    if (vaults.isEmpty()) return {};
    return {vaults.firstKey(), vaults.first()};
}

QList<ObsidianModule::VaultFile> ObsidianModule::enumerateVaultFiles(const std::optional<QString>& root) {
    QList<VaultFile> files;
    if (!root) return files;
    // Hidden entries (".obsidian" among them) are neither listed nor entered.
    QDirIterator it(*root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.suffix().toLower() != QLatin1String("md")) continue;
        VaultFile file;
        file.path = path;
        // Drops the root and the slash after it: root "/v/Notes" and path "/v/Notes/Work/plan.md"
        // give "Work/plan.md". The root must therefore come without a trailing slash.
        file.relative = path.mid(root->size() + 1);
        file.displayName = baseName(info.fileName());
        file.name = file.displayName.toLower();
        file.modDate = info.lastModified();
        // A file without a readable time gets the epoch, so the sort in recentFiles compares valid
        // dates and puts it behind notes with a later date.
        if (!file.modDate.isValid()) file.modDate = QDateTime::fromMSecsSinceEpoch(0);
        files.append(file);
    }
    return files;
}

CommandItem ObsidianModule::noteItem(const VaultFile& file) const {
    CommandItem item;
    item.id = QStringLiteral("obsidian.file.") + file.relative;
    item.title = file.displayName;
    const qsizetype slash = file.relative.lastIndexOf(QLatin1Char('/'));
    // A note in a folder shows the folder, "Work" for "Work/plan.md"; a note at the top of the
    // vault shows the vault's name.
    item.subtitle = slash >= 0 ? file.relative.left(slash) : m_vault.name.value_or(QStringLiteral("Vault"));
    item.iconSystemName = QStringLiteral("doc.text");
    item.category = CommandItem::Category::file;
    item.moduleId = moduleId;
    // executeAction cuts off this prefix and opens the rest, so the two spellings have to stay the
    // same.
    item.actionId = QStringLiteral("obsidian.open.") + file.path;
    item.filePath = file.path;
    return item;
}

QList<CommandItem> ObsidianModule::commandPaletteItems() {
    if (!isEnabled() || m_vaultFiles.isEmpty()) return {};
    return recentFiles(recentLimit);
}

QList<CommandItem> ObsidianModule::recentFiles(int limit) {
    // Sorts a copy, so m_vaultFiles keeps the order of the walk. Notes with equal dates stay in
    // that order.
    QList<VaultFile> sorted = m_vaultFiles;
    std::stable_sort(sorted.begin(), sorted.end(), [](const VaultFile& a, const VaultFile& b) { return a.modDate > b.modDate; });
    QList<CommandItem> items;
    for (qsizetype i = 0; i < sorted.size() && i < limit; ++i) items.append(noteItem(sorted[i]));
    return items;
}

QList<CommandItem> ObsidianModule::filenameSearch(const QString& query) {
    if (query.isEmpty()) return {};
    const FuzzyMatcher::PreparedQuery prepared(query);
    // Holds scores with positions in m_vaultFiles, so entries are built just for the notes that
    // survive the cut. Notes without a score are left out, and equal scores keep the index order.
    QList<QPair<int, qsizetype>> kept;
    for (qsizetype i = 0; i < m_vaultFiles.size(); ++i)
        if (const auto score = FuzzyMatcher::score(prepared, m_vaultFiles[i].name)) kept.append({*score, i});
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<CommandItem> items;
    for (qsizetype i = 0; i < kept.size() && i < filenameLimit; ++i) items.append(noteItem(m_vaultFiles[kept[i].second]));
    return items;
}

// --- content search -----------------------------------------------------------------------------------------------

void ObsidianModule::contentSearch(const QString& query, std::function<void(QList<CommandItem>)> done) {
    // Comes before the early return, so clearing the query also stops the running search. The old
    // search's callback runs inside this call, with no entries, before the new search starts.
    ObsidianCLI::cancel(m_contentSearch);
    if (!m_cliAvailable || query.isEmpty()) return done({});
    QPointer<ObsidianModule> self(this);
    m_contentSearch = m_cli->search(query, m_config.preferredVault, contentLimit,
                                    [self, done](Result<QString, ObsidianCLIError> output) {
                                        if (!self) return done({});
                                        if (!output) {
                                            // A cancelled run is the normal result of typing on,
                                            // so it is not logged as a failure.
                                            if (output.error().kind != ObsidianCLIError::Kind::cancelled)
                                                qCDebug(lcObsidian, "CLI content search failed: %s",
                                                        qUtf8Printable(output.error().errorDescription()));
                                            return done({});
                                        }
                                        done(self->parseSearchResults(*output));
                                    });
}

QList<CommandItem> ObsidianModule::parseSearchResults(const QString& output) const {
    if (!m_vault.root) return {};
    const QString root = QDir::cleanPath(*m_vault.root);
    QList<CommandItem> items;
    for (const QString& raw : output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = TextTrim::spacesAndTabs(raw).toString();
        if (line.isEmpty()) continue;
        // Counts accepted entries, so blank and rejected lines do not use up the limit.
        if (items.size() >= contentLimit) break;
        // Has to be tested before joining: "/x/a.md" appended to the root would be cleaned to a
        // path inside the vault and pass the check below.
        if (QDir::isAbsolutePath(line)) continue;
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + line);
        // The slash belongs to the comparison. With root "/v/Notes", the line "../Notes2/a.md"
        // becomes "/v/Notes2/a.md", which starts with the root's text but lies outside it. A line
        // such as "Work/../a.md" stays inside and is kept.
        if (!path.startsWith(root + QLatin1Char('/'))) continue; // ".." leaves the vault
        const QString last = line.mid(line.lastIndexOf(QLatin1Char('/')) + 1);
        CommandItem item;
        item.id = QStringLiteral("obsidian.content.") + line;
        // A line ending in a slash has no last part, so the whole line becomes the title.
        item.title = baseName(last).isEmpty() ? line : baseName(last);
        item.subtitle = QStringLiteral("Content match · ") + line;
        item.iconSystemName = QStringLiteral("text.magnifyingglass");
        item.category = CommandItem::Category::file;
        item.moduleId = moduleId;
        item.actionId = QStringLiteral("obsidian.open.") + path;
        item.filePath = path;
        items.append(item);
    }
    return items;
}

// Ids with another prefix are ignored. The rest of the id is passed on untouched, so dots and
// spaces in the path survive.
void ObsidianModule::executeAction(const QString& actionId) {
    static const QString prefix = QStringLiteral("obsidian.open.");
    if (actionId.startsWith(prefix)) m_deps.openFile(actionId.mid(prefix.size()));
}

// --- capture ------------------------------------------------------------------------------------------------------

QUrl ObsidianModule::link(const QString& host, const QList<QPair<QString, QString>>& items) {
    QString query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query += QLatin1Char('&');
        query += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return QUrl(QStringLiteral("obsidian://") + host + QStringLiteral("?") + query, QUrl::StrictMode);
}

// The time stops at the minute and uses a hyphen, as a colon is not allowed in Windows file names:
// a quarter past nine in the morning ends in "09-15".
QString ObsidianModule::quickNoteName(const QDateTime& when) {
    return QStringLiteral("Quick Note ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm"));
}

// The fallback counts as done only when an application took the link.
void ObsidianModule::fallBack(const QUrl& url, std::function<void(bool)> done, const std::optional<QString>& copy) {
    const bool taken = url.isValid() && m_deps.openURL(url);
    // The text is copied whether or not the link was taken, so it is on the clipboard by the time
    // `done` reports.
    if (copy) m_deps.copyText(*copy);
    done(taken);
}

// The daily link names just the vault and carries no text, so on that path the text goes to the
// clipboard. Without a known vault name nothing is opened or copied and `done` gets false.
void ObsidianModule::captureToDaily(const QString& text, std::function<void(bool)> done) {
    QPointer<ObsidianModule> self(this);
    auto viaLink = [self, text, done] {
        // The link may be tried after a command line run has ended, when the module may be gone;
        // `done` is still answered.
        if (!self) return done(false);
        if (!self->m_vault.name) return done(false);
        self->fallBack(link(QStringLiteral("daily"), {{QStringLiteral("vault"), *self->m_vault.name}}), done, text);
    };
    if (!m_cliAvailable) return viaLink();
    m_cli->appendToDaily(text, m_config.preferredVault, [done, viaLink](Result<QString, ObsidianCLIError> r) {
        if (r) {
            qCInfo(lcObsidian, "Captured to daily note");
            return done(true);
        }
        qCCritical(lcObsidian, "Capture to daily via CLI failed, falling back to URI: %s", qUtf8Printable(r.error().errorDescription()));
        viaLink();
    });
}

void ObsidianModule::quickCapture(const QString& text, std::function<void(bool)> done) {
    // Fixed once at the start, so the command line and the link fallback use the same name even if
    // the minute changes in between.
    const QString name = quickNoteName(m_deps.now());
    QPointer<ObsidianModule> self(this);
    auto viaLink = [self, name, text, done] {
        if (!self || !self->m_vault.name) return done(false);
        self->fallBack(link(QStringLiteral("new"), {{QStringLiteral("vault"), *self->m_vault.name},
                                                   {QStringLiteral("name"), name},
                                                   {QStringLiteral("content"), text}}),
                       done, std::nullopt);
    };
    if (!m_cliAvailable) return viaLink();
    m_cli->createNote(name, text, m_config.preferredVault, [name, done, viaLink](Result<QString, ObsidianCLIError> r) {
        if (r) {
            qCInfo(lcObsidian, "Quick note created: %s", qUtf8Printable(name));
            return done(true);
        }
        qCCritical(lcObsidian, "Quick capture via CLI failed, falling back to URI: %s", qUtf8Printable(r.error().errorDescription()));
        viaLink();
    });
}

void ObsidianModule::createNewNote(const QString& name) {
    if (m_cliAvailable) {
        // The outcome is not passed on, but a callable is still needed because run invokes it
        // untested when no program is found.
        m_cli->createNote(name, std::nullopt, m_config.preferredVault, [](Result<QString, ObsidianCLIError>) {});
        return;
    }
    if (!m_vault.name) return;
    const QUrl url = link(QStringLiteral("new"), {{QStringLiteral("vault"), *m_vault.name}, {QStringLiteral("name"), name}});
    if (url.isValid()) m_deps.openURL(url);
}

void ObsidianModule::recheckCLI(std::function<void()> done) {
    // Needed first, since checkAvailability does not probe again until it has been reset.
    // m_cliAvailable is a copy and keeps its old value until the new probe ends.
    m_cli->resetAvailability();
    QPointer<ObsidianModule> self(this);
    m_cli->checkAvailability([self, done] {
        if (self) self->m_cliAvailable = self->m_cli->isAvailable();
        if (done) done();
    });
}
