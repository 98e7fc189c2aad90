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

ClipboardMonitor::ClipboardMonitor(ClipboardStore& store, Services services, QObject* parent)
    : QObject(parent), m_store(store), m_services(std::move(services)) {
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardMonitor::poll);
    syncChangeCount();
}

void ClipboardMonitor::start() {
    if (m_timer.isActive()) return;
    m_timer.start();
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

    if (recordFiles(types, bundleId, name)) return;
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
        QImage image;
        if (!image.loadFromData(pasteboard->data(type))) continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) continue;
        return record(ClipboardContentType::image, imagePreviewName(bundleId, name), png, bundleId, name);
    }
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        if (!types.contains(type)) continue;
        const QByteArray rtf = pasteboard->data(type);
        if (rtf.isEmpty()) continue;
        // The conversion may take a while: off the main thread, recorded when it is done.
        runOnWorker<QString>(
            this, [rtf] { return leadingCharacters(RTFText::plainText(rtf), previewLength); },
            [this, rtf, bundleId, name](QString preview) {
                record(ClipboardContentType::richText, preview, rtf, bundleId, name);
            });
        return;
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
    const ClipboardEntry entry(QUuid::createUuid(), type, preview, data, std::nullopt, bundleId, name,
                               QDateTime::currentDateTimeUtc(), false, false);
    m_store.add(entry);
    if (m_services.recorded) m_services.recorded(entry);
}
