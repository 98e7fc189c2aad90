/*
 * Watches the clipboard for changes and turns each new copy into history entries. A change comes
 * in through a report or the timer and reaches poll, which compares change counts and picks a
 * path: with a thread-safe reader, look does all the reading on the worker; otherwise capture
 * reads on the calling thread and finish builds the entries, on the worker when that is slow. Both
 * paths go through enqueue and flush, which add results to the store in the order of the copies.
 * m_lastChangeCount and m_ownWrites keep the program's own writes out.
 */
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
// For these the mere presence of the type marks a copy as not to be recorded; the password hint
// counts only with the value "secret".
const QStringList markerTypes{QStringLiteral("org.nspasteboard.ConcealedType"),
                              QStringLiteral("org.nspasteboard.TransientType")};
const QString passwordHint = QStringLiteral("x-kde-passwordManagerHint");
const QStringList screenshotSources{QStringLiteral("org.gnome.Screenshot"), QStringLiteral("org.kde.spectacle"),
                                    QStringLiteral("org.flameshot.Flameshot")};
const QString uriList = QStringLiteral("text/uri-list");
const QString gnomeFiles = QStringLiteral("x-special/gnome-copied-files");

// The 8 is the length of ".desktop": "org.kde.spectacle.desktop" becomes "org.kde.spectacle".
QString bareDesktopId(const QString& id) { return id.endsWith(QLatin1String(".desktop")) ? id.chopped(8) : id; }

// The file URLs of a URI list (or the GNOME file list after its "copy"/"cut" line); none unless every one is a
// local file URL.
QList<QUrl> fileUrls(const QByteArray& bytes, bool gnomeList) {
    QList<QUrl> urls;
    QList<QByteArray> lines = bytes.split('\n');
    if (gnomeList && !lines.isEmpty()) lines.removeFirst();
    for (QByteArray line : lines) {
        // Trimming also takes off the carriage return that URI lists put at the end of a line;
        // lines starting with '#' are comments in that format.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        // One foreign line discards the whole list, so capture falls back to treating the text as
        // a single item.
        if (!url.isValid() || !url.isLocalFile()) return {};
        urls.append(url);
    }
    return urls;
}

QString fileNameOf(const QUrl& url) {
    // Taken fully encoded and then decoded in one step, so "b%20c.txt" shows as "b c.txt". If
    // nothing is left after decoding, the encoded form is returned.
    const QString encoded = url.fileName(QUrl::FullyEncoded);
    const QString decoded = QUrl::fromPercentEncoding(encoded.toUtf8());
    return decoded.isEmpty() ? encoded : decoded;
}
} // namespace

// A place in the queue, taken before the work starts, so that a slow copy keeps its turn.
struct ClipboardMonitor::Pending {
    Entries entries;
    bool ready = false;
};

// What was read from the clipboard for one copy, held by value so that the worker can finish it
// without touching the clipboard.
struct ClipboardMonitor::Capture {
    ClipboardContentType type = ClipboardContentType::plainText;
    QByteArray bytes;
    bool convert = false;                      // an image in another format, to be stored as PNG
    QList<QPair<QString, QByteArray>> files;   // (preview, URL) of each file, oldest first
};

ClipboardMonitor::ClipboardMonitor(ClipboardStore& store, Services services, QObject* parent)
    : QObject(parent), m_store(store), m_services(std::move(services)) {
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardMonitor::poll);
    // One thread, so that jobs run one after another.
    m_worker.setMaxThreadCount(1);
    // Content already on the clipboard counts as seen and is not recorded.
    syncChangeCount();
}

ClipboardMonitor::~ClipboardMonitor() {
    stop();
    // Jobs still running in the pool must end before the members go away.
    m_worker.waitForDone();
}

void ClipboardMonitor::changed() {
    // Several reports in one turn of the event loop lead to a single look.
    if (m_lookScheduled) return;
    m_lookScheduled = true;
    // Our own writes sync the change count right after they return, so the look waits for the next turn.
    QTimer::singleShot(0, this, [this] {
        m_lookScheduled = false;
        // Checked again because stop may have been called since the look was scheduled.
        if (m_started) poll();
    });
}

void ClipboardMonitor::start() {
    if (m_started) return;
    m_started = true;
    // The timer is only the fallback for a clipboard that cannot report its changes.
    const bool reported = m_services.pasteboard && m_services.pasteboard->watchChanges([this] { changed(); });
    if (!reported) m_timer.start();
    auto& centre = NotificationCenter::shared();
    m_observers.append(centre.observe(Notifications::clipboardMonitorSuppress, this, [this](const QVariantMap&) {
        isSuppressed = true;
        noteOwnWrite(); // the writes that follow are ours
    }));
    m_observers.append(centre.observe(Notifications::clipboardMonitorResume, this, [this](const QVariantMap&) {
        isSuppressed = false;
        // Taking the current count as seen makes the next poll pass over everything written while
        // suppressed.
        syncChangeCount();
    }));
}

// Ends the watching but not the work already queued: flush does not look at m_started, so a copy
// taken before the stop still reaches the store. The observers are cleared so that a later start
// can register them afresh.
void ClipboardMonitor::stop() {
    if (m_started && m_services.pasteboard) m_services.pasteboard->watchChanges({});
    m_started = false;
    m_timer.stop();
    for (const auto& c : m_observers) disconnect(c);
    m_observers.clear();
}

// Marks the present clipboard state as seen. Call it right after writing to the clipboard, before
// control returns to the event loop, or a scheduled look finds the new count first.
void ClipboardMonitor::syncChangeCount() {
    if (!m_services.pasteboard) return;
    const qint64 count = m_services.pasteboard->changeCount();
    if (count != m_lastChangeCount) noteOwnWrite();
    m_lastChangeCount = count;
}

// The work must write before it returns; anything written later is recorded like any other copy.
void ClipboardMonitor::withoutCapturingChange(const std::function<void()>& work) {
    work();
    syncChangeCount();
}

QString ClipboardMonitor::imagePreviewName(const std::optional<QString>& bundleId, const std::optional<QString>& appName) {
    // The screenshot test comes first, so these tools give "Screenshot" even when their name is
    // known.
    if (bundleId && screenshotSources.contains(bareDesktopId(*bundleId))) return QStringLiteral("Screenshot");
    if (!appName || appName->isEmpty()) return QStringLiteral("Image");
    return QStringLiteral("Image from ") + *appName;
}

QString ClipboardMonitor::leadingCharacters(const QString& text, int count) {
    if (text.size() <= count) return text; // never more clusters than code units
    // Counts what a reader sees as characters, so a cut does not split a letter from its accent.
    // For "e" with a combining accent followed by "xyz" and a count of 3, the boundaries are at 2,
    // 3 and 4, so the first four code units are kept.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        if (++clusters == count) return text.left(finder.position());
    return text;
}

bool ClipboardMonitor::isConcealed(const QStringList& types, const std::function<QByteArray(const QString&)>& data) {
    for (const QString& type : types) {
        if (markerTypes.contains(type)) return true;
        // Only this type has its data fetched; the others are judged by name, so a concealed copy
        // is left unread.
        if (type == passwordHint && data(type).trimmed() == "secret") return true;
    }
    return false;
}

std::pair<std::optional<QString>, std::optional<QString>> ClipboardMonitor::clipboardSource(
    const std::optional<QString>& frontId, const std::optional<QString>& frontName) {
    // Without a way to ask for the owner the active application is the best answer. When the owner
    // can be asked for but is not found among the windows, both values are none, so that a copy is
    // not credited to the wrong application.
    if (!m_services.clipboardOwnerWindow) return {frontId, frontName};
    const auto owner = m_services.clipboardOwnerWindow();
    if (!owner || !m_services.workspace) return {};
    for (const WorkspaceApplication& app : m_services.workspace->runningApplications())
        if (!app.bundleId.isEmpty() && m_services.workspace->windows(app.bundleId).contains(*owner))
            return {app.bundleId, app.name.isEmpty() ? std::nullopt : std::optional<QString>(app.name)};
    return {};
}

std::optional<ClipboardEntry> ClipboardMonitor::asPNG(const QByteArray& bytes, const QString& preview,
                                                      const std::optional<QString>& bundleId,
                                                      const std::optional<QString>& name, const QDateTime& copiedAt) {
    QImage image;
    // Data that Qt cannot decode gives none, and finish then records nothing for the copy.
    if (!image.loadFromData(bytes)) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::image, preview, png, std::nullopt, bundleId, name,
                          copiedAt, false, false);
}

// Tries the kinds from the most specific to the plainest: files, PNG or TIFF, other images, RTF,
// text. The first that yields content wins, and an empty one passes the turn on, so a copied file
// that also offers its name as text is kept as a file.
std::optional<ClipboardMonitor::Capture> ClipboardMonitor::capture(const QStringList& types,
                                                                   const std::function<QByteArray(const QString&)>& data,
                                                                   const std::function<QString()>& text) {
    if (types.contains(uriList) || types.contains(gnomeFiles)) {
        // The standard list is preferred; the GNOME one has an extra first line, which fileUrls
        // drops.
        const bool hasUris = types.contains(uriList);
        const QByteArray bytes = data(hasUris ? uriList : gnomeFiles);
        Capture files{ClipboardContentType::fileURL, {}, false, {}};
        const QList<QUrl> urls = fileUrls(bytes, !hasUris);
        for (const QUrl& url : urls.mid(0, maxFiles)) files.files.append({fileNameOf(url), url.toString(QUrl::FullyEncoded).toUtf8()});
        // No usable local file, for instance a web address: the whole text becomes one entry,
        // previewed by its last path part if it parses as a URL with a scheme, otherwise by its
        // leading characters.
        if (urls.isEmpty()) {
            const QString list = QString::fromUtf8(bytes).trimmed();
            const QUrl url(list, QUrl::StrictMode);
            const bool named = url.isValid() && !url.scheme().isEmpty();
            if (!list.isEmpty()) files.files.append({named ? fileNameOf(url) : leadingCharacters(list, previewLength), list.toUtf8()});
        }
        if (!files.files.isEmpty()) return files;
    }
    // These two are stored as they are; any other image type is marked for conversion to PNG.
    for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("image/tiff")})
        if (types.contains(type))
            if (QByteArray bytes = data(type); !bytes.isEmpty()) return Capture{ClipboardContentType::image, bytes, false, {}};
    for (const QString& type : types)
        if (type.startsWith(QLatin1String("image/")))
            if (QByteArray bytes = data(type); !bytes.isEmpty()) return Capture{ClipboardContentType::image, bytes, true, {}};
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")})
        if (types.contains(type))
            if (QByteArray bytes = data(type); !bytes.isEmpty()) return Capture{ClipboardContentType::richText, bytes, false, {}};
    // Text comes through a callback, so it is fetched only when nothing richer was found.
    if (const QString plain = text(); !plain.isEmpty()) return Capture{ClipboardContentType::plainText, plain.toUtf8(), false, {}};
    return std::nullopt;
}

// Uses nothing but its arguments, so it can run on the worker. The entries get no digest here and
// work out their own, which takes time for large content.
ClipboardMonitor::Entries ClipboardMonitor::finish(const Capture& c, const Source& source) {
    const auto make = [&](ClipboardContentType type, const QString& preview, const QByteArray& bytes) {
        return ClipboardEntry(QUuid::createUuid(), type, preview, bytes, std::nullopt, source.bundleId, source.name,
                              source.copiedAt, false, false);
    };
    Entries entries;
    switch (c.type) {
    case ClipboardContentType::fileURL:
        for (const auto& [preview, url] : c.files) entries.push_back(make(c.type, preview, url));
        break;
    case ClipboardContentType::image: {
        const QString preview = imagePreviewName(source.bundleId, source.name);
        if (!c.convert) entries.push_back(make(c.type, preview, c.bytes));
        else if (auto png = asPNG(c.bytes, preview, source.bundleId, source.name, source.copiedAt)) entries.push_back(*png);
        break;
    }
    case ClipboardContentType::richText:
        entries.push_back(make(c.type, leadingCharacters(RTFText::plainText(c.bytes), previewLength), c.bytes));
        break;
    default:
        entries.push_back(make(c.type, leadingCharacters(QString::fromUtf8(c.bytes), previewLength), c.bytes));
    }
    return entries;
}

// Runs on the worker, so it may use only the reader and the source that poll prepared on its own
// thread.
ClipboardMonitor::Entries ClipboardMonitor::look(PasteboardReader& reader, const Source& source) {
    const QStringList types = reader.types();
    const auto data = [&](const QString& type) { return reader.data(type); };
    if (types.isEmpty() || isConcealed(types, data)) return {};
    // Plain text is asked for only if it is offered, so an unlisted type yields an empty text and
    // no entry.
    const auto copy = capture(types, data, [&] { return types.contains(QStringLiteral("text/plain")) ? reader.plainText() : QString(); });
    return copy ? finish(*copy, source) : Entries();
}

// None means the active application is excluded and the copy must be ignored; a source with empty
// fields means only that the application is unknown.
std::optional<ClipboardMonitor::Source> ClipboardMonitor::lookSource() {
    Source source;
    if (m_services.workspace)
        for (const WorkspaceApplication& app : m_services.workspace->runningApplications())
            if (app.isActive) {
                if (!app.bundleId.isEmpty()) source.bundleId = app.bundleId;
                if (!app.name.isEmpty()) source.name = app.name;
                break;
            }
    if (source.bundleId && m_services.excludedApps) {
        const QStringList excluded = m_services.excludedApps();
        // An id ending in ".desktop" also matches an exclusion written without the ending.
        if (excluded.contains(*source.bundleId) || excluded.contains(bareDesktopId(*source.bundleId))) return std::nullopt;
    }
    std::tie(source.bundleId, source.name) = clipboardSource(source.bundleId, source.name);
    // Taken at the look and not when the worker finishes, so the conversion time does not shift
    // it.
    source.copiedAt = QDateTime::currentDateTimeUtc();
    return source;
}

void ClipboardMonitor::poll() {
    auto& pasteboard = m_services.pasteboard;
    if (!pasteboard) return;
    const qint64 count = pasteboard->changeCount();
    if (count == m_lastChangeCount) return;
    // Stored before any of the checks below, so a change that is suppressed, concealed or excluded
    // is not looked at again.
    m_lastChangeCount = count;
    if (isSuppressed) return;

    if (const std::shared_ptr<PasteboardReader> reader = pasteboard->threadSafeReader()) {
        const auto source = lookSource();
        // The reading happens later, when the program may have written to the clipboard itself, so
        // this job asks to be dropped in that case.
        if (source) enqueue([reader, source = *source] { return look(*reader, source); }, true, true);
        return;
    }
    const QStringList types = pasteboard->types();
    const auto data = [&](const QString& type) { return pasteboard->data(type); };
    if (types.isEmpty() || isConcealed(types, data)) return;
    const auto source = lookSource();
    if (!source) return;
    // The bytes are in hand from here on, so a later write of our own cannot change what this
    // entry holds.
    const auto copy = capture(types, data, [&] { return pasteboard->plainText(); });
    if (!copy) return;
    // Converting and digesting may take a while: off the main thread.
    const bool slow = copy->convert || copy->type == ClipboardContentType::richText || copy->bytes.size() >= workerThreshold;
    enqueue([copy = *copy, source = *source] { return finish(copy, source); }, slow);
}

// Takes the place in the queue first and fills it now or from the worker. Entries made at once
// still wait in flush if an older copy is not ready.
void ClipboardMonitor::enqueue(std::function<Entries()> make, bool offThread, bool droppedByOwnWrites) {
    auto pending = std::make_shared<Pending>();
    m_pending.push_back(pending);
    if (!offThread) {
        pending->entries = make();
        pending->ready = true;
        return flush();
    }
    const quint64 ownWrites = m_ownWrites;
    runOnWorker<Entries>(
        this, std::move(make),
        [this, pending, ownWrites, droppedByOwnWrites](Entries entries) {
            // A dropped result leaves its entries empty but is still marked ready; otherwise it
            // would hold up every later copy.
            if (!droppedByOwnWrites || ownWrites == m_ownWrites) pending->entries = std::move(entries);
            pending->ready = true;
            flush();
        },
        &m_worker);
}

void ClipboardMonitor::flush() {
    // Stops at the first place that is not ready. If copy A is being converted and B is done
    // first, B waits; when A ends, both go in, A before B, which keeps the history in copy order.
    while (!m_pending.empty() && m_pending.front()->ready) {
        const std::shared_ptr<Pending> done = m_pending.front();
        // Taken off the queue before the store and the callback run, so a flush started from
        // either of them does not add the same copy twice.
        m_pending.pop_front();
        for (const ClipboardEntry& entry : done->entries) {
            m_store.add(entry);
            if (m_services.recorded) m_services.recorded(entry);
        }
    }
}
