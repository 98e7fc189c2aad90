#pragma once

#include "Paste/ClipboardEntry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

// The clipboard history in memory, newest first: recognises twins by kind and digest, keeps the unpinned part
// within the history size, drops unpinned entries past the retention, pins, marks and deletes entries, and
// writes "clipboard_history.json" in the background (saves one after another, in start order). Main thread.
class HaldenHUD;

class ClipboardStore : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultHistorySize = 500;
    static constexpr int defaultRetentionDays = 30;
    // How long after a failed save the history is saved again, until a save works.
    static constexpr int retryIntervalMs = 5000;
    static inline const QString saveFailureMessage =
        QStringLiteral("The clipboard history could not be saved. It is tried again every few seconds.");

    // The application folder, or `baseFolder` in its place.
    explicit ClipboardStore(std::optional<QString> baseFolder = std::nullopt, QObject* parent = nullptr);
    ~ClipboardStore() override; // waits for the saves already started

    const QList<ClipboardEntry>& entries() const { return m_entries; }
    // True when the entry was new, false when it replaced a twin (which is not trimmed).
    bool add(const ClipboardEntry& entry);
    // The n-th unpinned entry, newest first, 1-based.
    std::optional<ClipboardEntry> recentEntry(int n) const;
    QList<ClipboardEntry> pinnedEntries() const;
    // The text of the newest plain-text or rich-text entry (rich text as its plain characters); nothing when
    // there is none or its bytes are not UTF-8.
    std::optional<QString> newestText() const;
    std::optional<ClipboardEntry> entry(const QUuid& id) const;
    void togglePin(const QUuid& id);
    void toggleFavorite(const QUuid& id);
    void remove(const QUuid& id);
    void clear();

    // The clipboard section's limits, clamped to 100–2000 entries and 1–365 days.
    void setLimits(int historySize, int retentionDays);
    int historySize() const { return m_historySize; }
    int retentionDays() const { return m_retentionDays; }
    // Removes unpinned entries created before now minus the retention; true when any went.
    bool applyRetention(const QDateTime& now = QDateTime::currentDateTimeUtc());

    bool isDirty() const { return m_isDirty; }
    void startAutoSave(int intervalMs);
    void stopAutoSave();
    bool isAutoSaving() const { return m_saveTimer.isActive(); }
    void setRetryInterval(int ms) { m_retryTimer.setInterval(ms); }
    // Starts a background save when changed; held back while a load is not yet applied.
    void saveToDisk();
    // Starts a background load; `onApplied` runs on the main thread once its result replaced the list (or the
    // file turned out missing).
    void loadFromDisk(std::function<void()> onApplied = {});
    bool isLoading() const { return m_loadPending; }
    // Blocks until every started save and load has finished its file work.
    void waitForFileWork();

    QString historyFilePath() const;
    QString blobFolderPath() const;

    // The last load's findings, for tests and the log.
    int lastSkippedRecords() const { return m_lastSkippedRecords; }

    // Where a failed save is told; none: the shared display.
    HaldenHUD* hud = nullptr;

private:
    void markChangedAndSave();
    void trim();
    void finishSave(bool failed, const QSet<QUuid>& stored);
    void noteSaveOutcome(bool failed);

    std::optional<QString> m_baseFolder;
    QList<ClipboardEntry> m_entries;
    bool m_isDirty = false;
    bool m_loadPending = false;
    int m_pendingSaves = 0;
    bool m_saveFailureTold = false;
    int m_historySize = defaultHistorySize;
    int m_retentionDays = defaultRetentionDays;
    int m_lastSkippedRecords = 0;
    QTimer m_saveTimer;
    QTimer m_retryTimer; // while saves fail
    QThreadPool m_fileWork; // one thread: saves and loads run in start order
};
