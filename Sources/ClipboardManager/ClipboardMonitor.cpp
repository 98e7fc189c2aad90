#include "ClipboardManager/ClipboardMonitor.h"

#include "ClipboardManager/ClipboardStore.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/RTFText.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"

#include <QBuffer>
#include <QImage>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <tuple>

namespace {
const QStringList markerTypes{QStringLiteral("org.nspasteboard.ConcealedType"),
                              QStringLiteral("org.nspasteboard.TransientType")};
const QString passwordHint = QStringLiteral("x-kde-passwordManagerHint");
const QStringList screenshotSources{QStringLiteral("org.gnome.Screenshot"), QStringLiteral("org.kde.spectacle"),
                                    QStringLiteral("org.flameshot.Flameshot")};
const QString uriList = QStringLiteral("text/uri-list");
const QString gnomeFiles = QStringLiteral("x-special/gnome-copied-files");

QString bareDesktopId(const QString& id) { return id.endsWith(QLatin1String(".desktop")) ? id.chopped(8) : id; }

// The file URLs of a URI list (or the GNOME file list after its "copy"/"cut" line); none unless every one is a
// local file URL.
QList<QUrl> fileUrls(const QByteArray& bytes, bool gnomeList) {
    QList<QUrl> urls;
    QList<QByteArray> lines = bytes.split('\n');
    if (gnomeList && !lines.isEmpty()) lines.removeFirst();
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return {};
        urls.append(url);
    }
    return urls;
}

QString fileNameOf(const QUrl& url) {
    const QString encoded = url.fileName(QUrl::FullyEncoded);
    const QString decoded = QUrl::fromPercentEncoding(encoded.toUtf8());
    return decoded.isEmpty() ? encoded : decoded;
}
} // namespace

struct ClipboardMonitor::Pending {
    std::optional<ClipboardEntry> entry;
    bool ready = false;
};

ClipboardMonitor::ClipboardMonitor(ClipboardStore& store, Services services, QObject* parent)
    : QObject(parent), m_store(store), m_services(std::move(services)) {
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardMonitor::poll);
    m_worker.setMaxThreadCount(1);
    syncChangeCount();
}

ClipboardMonitor::~ClipboardMonitor() {
    stop();
    m_worker.waitForDone();
}

void ClipboardMonitor::changed() {
    if (m_lookScheduled) return;
    m_lookScheduled = true;
    // Our own writes sync the change count right after they return, so the look waits for the next turn.
    QTimer::singleShot(0, this, [this] {
        m_lookScheduled = false;
        if (m_started) poll();
    });
}

void ClipboardMonitor::start() {
    if (m_started) return;
    m_started = true;
    const bool reported = m_services.pasteboard && m_services.pasteboard->watchChanges([this] { changed(); });
    if (!reported) m_timer.start();
    auto& centre = NotificationCenter::shared();
    m_observers.append(centre.observe(Notifications::clipboardMonitorSuppress, this, [this](const QVariantMap&) {
        isSuppressed = true;
    }));
    m_observers.append(centre.observe(Notifications::clipboardMonitorResume, this, [this](const QVariantMap&) {
        isSuppressed = false;
        syncChangeCount();
    }));
}

void ClipboardMonitor::stop() {
    if (m_started && m_services.pasteboard) m_services.pasteboard->watchChanges({});
    m_started = false;
    m_timer.stop();
    for (const auto& c : m_observers) disconnect(c);
    m_observers.clear();
}

void ClipboardMonitor::syncChangeCount() {
    if (m_services.pasteboard) m_lastChangeCount = m_services.pasteboard->changeCount();
}

void ClipboardMonitor::withoutCapturingChange(const std::function<void()>& work) {
    work();
    syncChangeCount();
}

QString ClipboardMonitor::imagePreviewName(const std::optional<QString>& bundleId, const std::optional<QString>& appName) {
    if (bundleId && screenshotSources.contains(bareDesktopId(*bundleId))) return QStringLiteral("Screenshot");
    if (!appName || appName->isEmpty()) return QStringLiteral("Image");
    return QStringLiteral("Image from ") + *appName;
}

QString ClipboardMonitor::leadingCharacters(const QString& text, int count) {
    if (text.size() <= count) return text; // never more clusters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        if (++clusters == count) return text.left(finder.position());
    return text;
}

bool ClipboardMonitor::isConcealed(const QStringList& types, const std::function<QByteArray(const QString&)>& data) {
    for (const QString& type : types) {
        if (markerTypes.contains(type)) return true;
        if (type == passwordHint && data(type).trimmed() == "secret") return true;
    }
    return false;
}

std::pair<std::optional<QString>, std::optional<QString>> ClipboardMonitor::clipboardSource(
    const std::optional<QString>& frontId, const std::optional<QString>& frontName) {
    if (!m_services.clipboardOwnerWindow) return {frontId, frontName};
    const auto owner = m_services.clipboardOwnerWindow();
    if (!owner || !m_services.workspace) return {};
    for (const WorkspaceApplication& app : m_services.workspace->runningApplications())
        if (!app.bundleId.isEmpty() && m_services.workspace->windows(app.bundleId).contains(*owner))
            return {app.bundleId, app.name.isEmpty() ? std::nullopt : std::optional<QString>(app.name)};
    return {};
}

bool ClipboardMonitor::hasImage(const QStringList& types) {
    return std::any_of(types.begin(), types.end(), [](const QString& t) { return t.startsWith(QLatin1String("image/")); });
}

std::optional<ClipboardEntry> ClipboardMonitor::asPNG(const QByteArray& bytes, const QString& preview,
                                                      const std::optional<QString>& bundleId,
                                                      const std::optional<QString>& name, const QDateTime& copiedAt) {
    QImage image;
    if (!image.loadFromData(bytes)) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::image, preview, png, std::nullopt, bundleId, name,
                          copiedAt, false, false);
}

// PNG and TIFF as they come, another image format converted to PNG; any thread.
std::optional<ClipboardEntry> ClipboardMonitor::imageEntry(const std::function<QByteArray(const QString&)>& read,
                                                           const QStringList& types, const QString& preview,
                                                           const std::optional<QString>& bundleId,
                                                           const std::optional<QString>& name, const QDateTime& copiedAt) {
    for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("image/tiff")}) {
        if (!types.contains(type)) continue;
        const QByteArray bytes = read(type);
        if (!bytes.isEmpty())
            return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::image, preview, bytes, std::nullopt, bundleId,
                                  name, copiedAt, false, false);
    }
    for (const QString& type : types) {
        if (!type.startsWith(QLatin1String("image/"))) continue;
        if (const QByteArray bytes = read(type); !bytes.isEmpty()) return asPNG(bytes, preview, bundleId, name, copiedAt);
    }
    return std::nullopt;
}

void ClipboardMonitor::poll() {
    auto& pasteboard = m_services.pasteboard;
    if (!pasteboard) return;
    const qint64 count = pasteboard->changeCount();
    if (count == m_lastChangeCount) return;
    m_lastChangeCount = count;
    if (isSuppressed) return;
    const QStringList types = pasteboard->types();
    if (types.isEmpty() || isConcealed(types, [&](const QString& t) { return pasteboard->data(t); })) return;

    std::optional<QString> bundleId, name;
    if (m_services.workspace)
        for (const WorkspaceApplication& app : m_services.workspace->runningApplications())
            if (app.isActive) {
                if (!app.bundleId.isEmpty()) bundleId = app.bundleId;
                if (!app.name.isEmpty()) name = app.name;
                break;
            }
    if (bundleId && m_services.excludedApps) {
        const QStringList excluded = m_services.excludedApps();
        if (excluded.contains(*bundleId) || excluded.contains(bareDesktopId(*bundleId))) return;
    }
    std::tie(bundleId, name) = clipboardSource(bundleId, name);

    if (recordFiles(types, bundleId, name)) return;
    if (const auto reader = pasteboard->threadSafeReader(); reader && hasImage(types)) {
        // Large images take the owner a while to send: read and converted off the main thread.
        const QString preview = imagePreviewName(bundleId, name);
        const QDateTime copiedAt = QDateTime::currentDateTimeUtc();
        return enqueue([reader, types, preview, bundleId, name, copiedAt] {
            return imageEntry(reader, types, preview, bundleId, name, copiedAt);
        }, true);
    }
    if (types.contains(QStringLiteral("image/png"))) {
        const QByteArray png = pasteboard->data(QStringLiteral("image/png"));
        if (!png.isEmpty()) return record(ClipboardContentType::image, imagePreviewName(bundleId, name), png, bundleId, name);
    }
    if (types.contains(QStringLiteral("image/tiff"))) {
        const QByteArray tiff = pasteboard->data(QStringLiteral("image/tiff"));
        if (!tiff.isEmpty()) return record(ClipboardContentType::image, imagePreviewName(bundleId, name), tiff, bundleId, name);
    }
    for (const QString& type : types) {
        if (!type.startsWith(QLatin1String("image/"))) continue;
        const QByteArray bytes = pasteboard->data(type);
        if (bytes.isEmpty()) continue;
        // Decoding and encoding may take a while: off the main thread; nothing is recorded when it fails.
        const QString preview = imagePreviewName(bundleId, name);
        const QDateTime copiedAt = QDateTime::currentDateTimeUtc();
        return enqueue([bytes, preview, bundleId, name, copiedAt] { return asPNG(bytes, preview, bundleId, name, copiedAt); }, true);
    }
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        if (!types.contains(type)) continue;
        const QByteArray rtf = pasteboard->data(type);
        if (rtf.isEmpty()) continue;
        // The conversion may take a while: off the main thread, recorded in its place when it is done.
        const QDateTime copiedAt = QDateTime::currentDateTimeUtc();
        return enqueue(
            [rtf, bundleId, name, copiedAt]() -> std::optional<ClipboardEntry> {
                const QString preview = leadingCharacters(RTFText::plainText(rtf), previewLength);
                return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::richText, preview, rtf, std::nullopt,
                                      bundleId, name, copiedAt, false, false);
            },
            true);
    }
    const QString text = pasteboard->plainText();
    if (!text.isEmpty())
        record(ClipboardContentType::plainText, leadingCharacters(text, previewLength), text.toUtf8(), bundleId, name);
}

bool ClipboardMonitor::recordFiles(const QStringList& types, const std::optional<QString>& bundleId,
                                   const std::optional<QString>& name) {
    const bool hasUris = types.contains(uriList);
    const bool hasGnome = types.contains(gnomeFiles);
    if (!hasUris && !hasGnome) return false;
    const QString type = hasUris ? uriList : gnomeFiles;
    const QByteArray bytes = m_services.pasteboard->data(type);
    const QList<QUrl> urls = fileUrls(bytes, !hasUris);
    if (!urls.isEmpty()) {
        for (const QUrl& url : urls.mid(0, maxFiles))
            record(ClipboardContentType::fileURL, fileNameOf(url), url.toString(QUrl::FullyEncoded).toUtf8(), bundleId, name);
        return true;
    }
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty()) return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString preview = url.isValid() && !url.scheme().isEmpty() ? fileNameOf(url) : leadingCharacters(text, previewLength);
    record(ClipboardContentType::fileURL, preview, text.toUtf8(), bundleId, name);
    return true;
}

void ClipboardMonitor::record(ClipboardContentType type, const QString& preview, const QByteArray& data,
                              const std::optional<QString>& bundleId, const std::optional<QString>& name) {
    const QDateTime copiedAt = QDateTime::currentDateTimeUtc();
    enqueue(
        [=]() -> std::optional<ClipboardEntry> {
            return ClipboardEntry(QUuid::createUuid(), type, preview, data, std::nullopt, bundleId, name, copiedAt, false, false);
        },
        data.size() >= workerThreshold);
}

void ClipboardMonitor::enqueue(std::function<std::optional<ClipboardEntry>()> make, bool offThread) {
    auto pending = std::make_shared<Pending>();
    m_pending.push_back(pending);
    if (!offThread) {
        pending->entry = make();
        pending->ready = true;
        return flush();
    }
    runOnWorker<std::optional<ClipboardEntry>>(
        this, std::move(make),
        [this, pending](std::optional<ClipboardEntry> entry) {
            pending->entry = std::move(entry);
            pending->ready = true;
            flush();
        },
        &m_worker);
}

void ClipboardMonitor::flush() {
    while (!m_pending.empty() && m_pending.front()->ready) {
        const std::shared_ptr<Pending> done = m_pending.front();
        m_pending.pop_front();
        if (!done->entry) continue;
        m_store.add(*done->entry);
        if (m_services.recorded) m_services.recorded(*done->entry);
    }
}
