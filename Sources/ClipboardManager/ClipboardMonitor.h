#pragma once

#include "Paste/ClipboardEntry.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClipboardStore;
class Pasteboard;
class PasteboardReader;
class Workspace;

// Records each new copy in the store: file URLs (at most 20), PNG, TIFF (other images as PNG), RTF or plain text,
// the richest first. Looks on the event-loop turn after the clipboard reports a change; a clipboard that cannot
// report one is polled every 1.5 s. Where the clipboard has a reader for other threads, the formats and bytes are
// read on a worker (the main thread never waits for the owner); otherwise large copies are digested and converted
// there. Entries reach the store in copy order. Skips concealed and transient copies, copies while an excluded application is
// in front, and everything between the suppress and resume notifications. Main thread.
class ClipboardMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1500;
    static constexpr int maxFiles = 20;
    static constexpr int previewLength = 200;

    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<Workspace> workspace; // the frontmost application; none: no source recorded
        // A client window of the program that owns the clipboard. When set, the copy is credited to the
        // application with that window and to none when there is none; unset, to the frontmost application.
        std::function<std::optional<quint64>()> clipboardOwnerWindow;
        std::function<QStringList()> excludedApps; // desktop ids whose copies are not recorded
        std::function<void(const ClipboardEntry&)> recorded; // after each entry went to the store
    };

    // Adopts the clipboard's current change count: what is on it now is never recorded.
    ClipboardMonitor(ClipboardStore& store, Services services, QObject* parent = nullptr);
    ~ClipboardMonitor() override;

    void start();
    void stop();
    bool isStarted() const { return m_started; }
    void syncChangeCount();
    void withoutCapturingChange(const std::function<void()>& work);
    // One look at the clipboard, as a change or a timer tick runs it.
    void poll();
    // Copies whose bytes are at least this large are digested (and converted) off the main thread.
    static constexpr qsizetype workerThreshold = 256 * 1024;

    // Whether a look is still being read or converted.
    bool hasPendingLooks() const { return !m_pending.empty(); }

    bool isSuppressed = false;
    qint64 lastChangeCount() const { return m_lastChangeCount; }

    // "Screenshot", "Image" or "Image from <App>".
    static QString imagePreviewName(const std::optional<QString>& bundleId, const std::optional<QString>& appName);
    // The first `count` user-perceived characters.
    static QString leadingCharacters(const QString& text, int count);
    static bool isConcealed(const QStringList& types, const std::function<QByteArray(const QString&)>& data);
    static std::optional<ClipboardEntry> asPNG(const QByteArray& bytes, const QString& preview,
                                               const std::optional<QString>& bundleId, const std::optional<QString>& name,
                                               const QDateTime& copiedAt);

private:
    struct Pending;
    struct Capture;
    struct Source {
        std::optional<QString> bundleId, name;
        QDateTime copiedAt;
    };
    using Entries = std::vector<ClipboardEntry>;
    // Who copied; none when the application in front is excluded.
    std::optional<Source> lookSource();
    // The application whose window owns the clipboard: (desktop id, name), either may be absent.
    std::pair<std::optional<QString>, std::optional<QString>> clipboardSource(const std::optional<QString>& frontId,
                                                                              const std::optional<QString>& frontName);
    // The richest kind's bytes as the clipboard offers them; none when nothing is worth recording.
    static std::optional<Capture> capture(const QStringList& types, const std::function<QByteArray(const QString&)>& data,
                                          const std::function<QString()>& text);
    // The entries of a capture, converted where needed (an image to PNG, rich text's preview); any thread.
    static Entries finish(const Capture& capture, const Source& source);
    // The whole look on a worker: the owner's formats and bytes read there, over a connection of its own.
    static Entries look(PasteboardReader& reader, const Source& source);
    // Queues the entries made by `make`, on a worker when `offThread`; entries reach the store in queue order.
    // A worker's look is dropped when the clipboard was written by us meanwhile: its bytes may be ours.
    void enqueue(std::function<Entries()> make, bool offThread, bool droppedByOwnWrites = false);
    void flush();
    void changed();
    void noteOwnWrite() { ++m_ownWrites; }

    ClipboardStore& m_store;
    Services m_services;
    QTimer m_timer;
    bool m_started = false;
    bool m_lookScheduled = false;
    qint64 m_lastChangeCount = 0;
    quint64 m_ownWrites = 0; // our writes and suppressions seen
    std::deque<std::shared_ptr<Pending>> m_pending;
    QThreadPool m_worker;
    QList<QMetaObject::Connection> m_observers;
};
