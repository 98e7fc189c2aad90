#include "CommandPalette/DownloadsPaste/DownloadsPasteModule.h"

#include "Paste/PasteKeystroke.h"
#include "Paste/PasteSimulator.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {
const QString pastePrefix = QStringLiteral("downloads.paste.");
const QString reversePrefix = QStringLiteral("downloads.pasteReverse.");
constexpr auto digitKeyCodes = KeyCode::digits1to9;
constexpr int keystrokeDelayMs = 50;
constexpr int resumeDelayMs = 500;
constexpr int reverseStepMs = 150;
constexpr int readWaitMs = 1000; // longest wait of a reverse paste for the window in front to read a file
constexpr int readPollMs = 10;

// A decimal number with an optional sign, within 1 to 9.
std::optional<int> position(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n < 1 || n > 9) return std::nullopt;
    return n;
}

// A reverse paste, one file after the other: each is written and its key stroke sent 50 ms later; the next is
// written 100 ms after that key stroke, and not before the window in front has read this one (or a second has
// passed): a busy window that reads its paste only after the next write would paste that file twice.
struct ReversePaste {
    QList<QUrl> urls;
    std::shared_ptr<Pasteboard> pasteboard;
    std::function<void()> keystroke;
    std::function<void(const QString&)> post;
};

void writeReverseStep(const std::shared_ptr<ReversePaste>& run, qsizetype i);

void afterReverseKeystroke(const std::shared_ptr<ReversePaste>& run, qsizetype i, QElapsedTimer sinceKeystroke) {
    if (i + 1 == run->urls.size()) {
        QTimer::singleShot(resumeDelayMs, [run] { if (run->post) run->post(Notifications::clipboardMonitorResume); });
        return;
    }
    const qint64 waited = sinceKeystroke.elapsed();
    const int gap = reverseStepMs - keystrokeDelayMs;
    const bool read = !run->pasteboard || run->pasteboard->lastWriteWasRead();
    if ((read && waited >= gap) || waited >= readWaitMs) return writeReverseStep(run, i + 1);
    QTimer::singleShot(waited < gap ? int(gap - waited) : readPollMs,
                       [run, i, sinceKeystroke] { afterReverseKeystroke(run, i, sinceKeystroke); });
}

void writeReverseStep(const std::shared_ptr<ReversePaste>& run, qsizetype i) {
    if (run->pasteboard) run->pasteboard->setContents(PasteSimulator::fileURLItem({run->urls[i].toEncoded()}));
    QTimer::singleShot(keystrokeDelayMs, [run, i] {
        if (run->keystroke) run->keystroke();
        QElapsedTimer sinceKeystroke;
        sinceKeystroke.start();
        afterReverseKeystroke(run, i, sinceKeystroke);
    });
}
} // namespace

DownloadsPasteModule::Services DownloadsPasteModule::Services::standard() {
    Services s;
    s.pasteboard = PlatformRegistry::shared().get<Pasteboard>();
    auto keystroke = std::make_shared<PasteKeystroke>(PlatformRegistry::shared().get<KeyPoster>(),
                                                      PlatformRegistry::shared().get<ActiveWindowInfo>(), s.pasteboard);
    s.fileEvents = PlatformRegistry::shared().get<FileEvents>();
    s.postPasteKeystroke = [keystroke] { if (keystroke) keystroke->post(); };
    s.post = [](const QString& name) { NotificationCenter::shared().post(name); };
    s.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return s;
}

DownloadsPasteModule::DownloadsPasteModule(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    setEnabled(true);
    refreshFileListInBackground();
}

DownloadsPasteModule::~DownloadsPasteModule() = default;

QList<DownloadsPasteModule::RecentFile> DownloadsPasteModule::listFolder(const QString& folder) {
    QList<RecentFile> files;
    if (folder.isEmpty()) return files;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    files.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        if (info.isDir()) continue;
        files.append({QUrl::fromLocalFile(info.absoluteFilePath()), info.lastModified(), info.size()});
    }
    std::stable_sort(files.begin(), files.end(), [](const RecentFile& a, const RecentFile& b) {
        if (!b.date.isValid()) return a.date.isValid();
        return a.date.isValid() && a.date > b.date;
    });
    return files;
}

QString DownloadsPasteModule::relativeAge(const QDateTime& date, const QDateTime& now) {
    if (!date.isValid()) return QStringLiteral("long ago");
    const qint64 seconds = date.secsTo(now);
    const qint64 magnitude = std::llabs(seconds);
    struct Unit { qint64 seconds; const char* name; };
    static const Unit units[] = {{365 * 86400, "year"}, {30 * 86400, "month"}, {7 * 86400, "week"},
                                 {86400, "day"},        {3600, "hour"},        {60, "minute"}, {1, "second"}};
    for (const Unit& u : units) {
        if (magnitude < u.seconds && u.seconds != 1) continue;
        const qint64 n = magnitude / u.seconds;
        const QString amount = QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(u.name)).arg(n == 1 ? "" : "s");
        return seconds >= 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return {};
}

QString DownloadsPasteModule::iconName(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QList<std::pair<QStringList, QString>> table{
        {{"pdf"}, "doc.richtext"},
        {{"png", "jpg", "jpeg", "gif", "heic", "webp", "tiff"}, "photo"},
        {{"mp4", "mov", "avi", "mkv", "m4v"}, "film"},
        {{"mp3", "m4a", "wav", "flac", "aac"}, "music.note"},
        {{"zip", "tar", "gz", "rar", "7z", "dmg"}, "archivebox"},
        {{"app"}, "app"},
    };
    for (const auto& [extensions, icon] : table)
        if (extensions.contains(ext)) return icon;
    return QStringLiteral("arrow.down.doc");
}

void DownloadsPasteModule::refreshFileListInBackground() {
    if (m_isRefreshing) {
        m_refreshPending = true;
        return;
    }
    m_isRefreshing = true;
    const QString folder = m_services.downloadsFolder;
    QPointer<DownloadsPasteModule> self = this;
    runOnWorker<QList<RecentFile>>(this, [folder] { return listFolder(folder); }, [self](QList<RecentFile> files) {
        if (!self) return;
        self->m_recentFiles = files;
        self->m_isRefreshing = false;
        if (self->m_refreshPending) {
            self->m_refreshPending = false;
            self->refreshFileListInBackground();
        }
    });
}

void DownloadsPasteModule::activate() {
    if (m_watch || !m_services.fileEvents) return; // one watch at a time
    QPointer<DownloadsPasteModule> self = this;
    auto watch = m_services.fileEvents->watch({{m_services.downloadsFolder, false}}, 1000, [self](const QList<FileEvent>&) {
        if (self) self->refreshFileListInBackground();
    });
    if (watch) m_watch = std::move(*watch);
}

void DownloadsPasteModule::deactivate() { m_watch.reset(); }

QList<ShortcutBinding> DownloadsPasteModule::registerShortcuts() {
    QList<ShortcutBinding> bindings;
    for (int n = 1; n <= 9; ++n)
        bindings.append({pastePrefix + QString::number(n), moduleId, QStringLiteral("Paste Download #%1").arg(n),
                         digitKeyCodes[n - 1], ModifierSet::option | ModifierSet::shift,
                         ModifierMatchStrategy::sideAgnostic});
    for (int n = 1; n <= 9; ++n)
        bindings.append({reversePrefix + QString::number(n), moduleId,
                         QStringLiteral("Paste Last %1 Downloads (Oldest First)").arg(n), digitKeyCodes[n - 1],
                         ModifierSet::command | ModifierSet::option | ModifierSet::shift,
                         ModifierMatchStrategy::sideAgnostic});
    return bindings;
}

QList<CommandItem> DownloadsPasteModule::commandPaletteItems() {
    m_recentFiles = listFolder(m_services.downloadsFolder);
    QHash<QString, QString> hints;
    for (const ShortcutBinding& b : registerShortcuts())
        if (const QString hint = b.shortcutHintString(); !hint.isEmpty()) hints.insert(b.id, hint);
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QList<CommandItem> items;
    for (int i = 0; i < std::min<qsizetype>(9, m_recentFiles.size()); ++i) {
        const RecentFile& file = m_recentFiles[i];
        const QString path = file.url.toLocalFile();
        const QString name = QFileInfo(path).fileName();
        const QString size = locale.formattedDataSize(file.size, 1, QLocale::DataSizeSIFormat);
        const QString age = relativeAge(file.date, now);
        const QString action = pastePrefix + QString::number(i + 1);
        CommandItem item;
        item.id = QStringLiteral("download.") + path;
        item.title = QStringLiteral("Paste Download #%1").arg(i + 1);
        item.subtitle = name + QStringLiteral(" · ") + size + QStringLiteral(" · ") + age;
        item.iconSystemName = iconName(name);
        item.category = CommandItem::Category::command;
        if (hints.contains(action)) item.shortcutHint = hints.value(action);
        item.moduleId = moduleId;
        item.actionId = action;
        item.filePath = path;
        item.detailMetadata = QMap<QString, QString>{{QStringLiteral("size"), size}, {QStringLiteral("modified"), age}};
        items.append(item);
    }
    const qsizetype reverseCount = std::min<qsizetype>(std::max<qsizetype>(m_recentFiles.size(), 1), 9);
    for (int n = 1; n <= reverseCount; ++n) {
        const QString action = reversePrefix + QString::number(n);
        CommandItem item;
        item.id = action;
        item.title = QStringLiteral("Paste Last %1 Download%2 (Oldest First)").arg(n).arg(n == 1 ? "" : "s");
        item.subtitle = QStringLiteral("Downloads Paste");
        item.iconSystemName = QStringLiteral("arrow.down.doc");
        item.category = CommandItem::Category::command;
        if (hints.contains(action)) item.shortcutHint = hints.value(action);
        item.moduleId = moduleId;
        item.actionId = action;
        items.append(item);
    }
    return items;
}

void DownloadsPasteModule::handleShortcut(const QString& id) {
    if (id.startsWith(reversePrefix)) {
        if (const auto n = position(id.mid(reversePrefix.size()))) pasteReverse(*n);
    } else if (id.startsWith(pastePrefix)) {
        if (const auto n = position(id.mid(pastePrefix.size()))) pastePosition(*n);
    }
}

void DownloadsPasteModule::writeFile(const QUrl& url) {
    if (m_services.pasteboard) m_services.pasteboard->setContents(PasteSimulator::fileURLItem({url.toEncoded()}));
}

void DownloadsPasteModule::pastePosition(int n) {
    m_recentFiles = listFolder(m_services.downloadsFolder);
    if (n > m_recentFiles.size()) return;
    const auto post = m_services.post;
    const auto keystroke = m_services.postPasteKeystroke;
    if (post) post(Notifications::clipboardMonitorSuppress);
    writeFile(m_recentFiles[n - 1].url);
    QTimer::singleShot(keystrokeDelayMs, [keystroke] { if (keystroke) keystroke(); });
    QTimer::singleShot(resumeDelayMs, [post] { if (post) post(Notifications::clipboardMonitorResume); });
}

void DownloadsPasteModule::pasteReverse(int count) {
    m_recentFiles = listFolder(m_services.downloadsFolder);
    QList<RecentFile> chosen = m_recentFiles.mid(0, count);
    std::reverse(chosen.begin(), chosen.end());
    if (chosen.isEmpty()) return;
    auto run = std::make_shared<ReversePaste>();
    for (const RecentFile& file : std::as_const(chosen)) run->urls.append(file.url);
    run->pasteboard = m_services.pasteboard;
    run->keystroke = m_services.postPasteKeystroke;
    run->post = m_services.post;
    if (run->post) run->post(Notifications::clipboardMonitorSuppress);
    QTimer::singleShot(reverseStepMs - keystrokeDelayMs, [run] { writeReverseStep(run, 0); });
}

void DownloadsPasteModule::copyDownloadToClipboard(const QString& path, bool asPath) {
    if (!m_services.pasteboard) return;
    const QUrl url = QUrl::fromLocalFile(path);
    if (asPath) m_services.pasteboard->setContents({{QStringLiteral("text/plain"), url.toLocalFile().toUtf8()}});
    else writeFile(url);
}
