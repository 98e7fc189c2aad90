#pragma once

#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskStore.h"
#include "TaskIntegration/VarnelClient.h"
#include "TaskIntegration/VarnelSyncState.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class SystemWake;
class SystemWakeSubscription;

struct VarnelSyncTiming {
    int passIntervalMs = 60'000;
    int wakeDelayMs = 3'000;
    int debounceDelayMs = 2'000; // quiet time after a local change before a pass is requested
    // After failed passes the timer waits the first step, then twice as long each time, up to the limit.
    int backoffFirstMs = 60'000;
    int backoffLimitMs = 30 * 60'000;
};

// Keeps linked tasks in step with the Varnel task server: each pass pushes local completion changes of linked
// tasks, then pulls the server's changes page by page from a stored cursor and merges them into the store.
// Passes run on request (configure, start, a 60-second timer, waking from sleep, local changes, sync now);
// one at a time, with later requests folded into one follow-up pass. While passes fail the timer backs off
// (1, 2, 4 … 30 minutes) and an error repeated pass after pass is logged once. Main thread only.
class VarnelTaskSync : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pageLimit = 200;
    static inline const QString invalidURLMessage = VarnelSyncError{VarnelSyncError::Kind::invalidURL}.description();

    // The state file is "varnel-sync.json" in `directory` (the store's default folder when empty).
    VarnelTaskSync(TaskStore& store, const QString& directory, VarnelTransport transport, VarnelSyncTiming timing = {},
                   TaskCalendar calendar = TaskCalendar::current(), TaskClock clock = systemTaskClock(),
                   QObject* parent = nullptr);
    ~VarnelTaskSync() override;

    const VarnelSyncStatus& status() const { return m_status; }
    const VarnelSyncState& state() const { return m_state; }
    QString stateFilePath() const { return m_statePath; }
    bool isRunning() const { return m_running; }
    bool isPassInFlight() const { return m_inFlight; }
    // How long the timer waits before its next pass: the pass interval, or the back-off after failures.
    int timerIntervalMs() const { return m_timer.interval(); }

    // Validates the URL, builds or drops the client, resets the state for a new server, requests a pass.
    // The same URL and token as the last effective call change nothing.
    void configure(const QString& serverURL, const std::optional<QString>& token);
    // The token could not be read (the keyring is locked): no pass runs until the next configure, and the
    // status says why.
    void holdForKeyring(const QString& message);
    void start();
    void stop();
    // Requests a pass; ignored unless running with a usable configuration.
    void syncNow();

    // The wake notifications to use; without one, the registry's is asked at start.
    void setSystemWake(std::shared_ptr<SystemWake> wake) { m_systemWake = std::move(wake); }

    struct DueDate {
        QDateTime date;
        bool hasTime = false;
    };
    // "2024-05-01" is that day at 12:00, "2024-05-01T09:30" at 09:30, both in the calendar's zone.
    static std::optional<DueDate> parseDue(const QString& text, const TaskCalendar& calendar);
    // N for a local task linked to server task N ("varnel", "task-N").
    static std::optional<qint64> varnelID(const QuorlinTask& task);
    static std::optional<QString> localNotes(const std::optional<QString>& notes, const std::optional<QString>& link);

Q_SIGNALS:
    void statusChanged(const VarnelSyncStatus& status);

private:
    struct Pass;

    void setStatus(const VarnelSyncStatus& status);
    void saveState();
    void localTasksChanged();
    void runPasses();
    void runPass(std::function<void()> done);
    void pushNext(const std::shared_ptr<Pass>& pass);
    void pull(const std::shared_ptr<Pass>& pass);
    void finishPass(const std::shared_ptr<Pass>& pass);
    void failPass(const std::shared_ptr<Pass>& pass, const VarnelCallError& error);
    void endCancelled(const std::shared_ptr<Pass>& pass);
    void apply(const VarnelTask& task);
    void resetBackoff();

    TaskStore& m_store;
    QString m_statePath;
    VarnelTransport m_transport;
    VarnelSyncTiming m_timing;
    TaskCalendar m_calendar;
    TaskClock m_clock;
    VarnelSyncStatus m_status = VarnelSyncStatus::off();
    VarnelSyncStatus m_statusBeforePass = VarnelSyncStatus::off();
    VarnelSyncState m_state;
    std::optional<VarnelClient> m_client;
    std::optional<QString> m_configuredKey;
    qint64 m_generation = 0;
    bool m_running = false;
    bool m_inFlight = false;
    bool m_pending = false;
    bool m_applyingPull = false;
    int m_failedPasses = 0;
    std::optional<QString> m_loggedError; // the failure logged last; repeats of it stay quiet
    QTimer m_timer;
    QTimer m_debounce;
    std::shared_ptr<SystemWake> m_systemWake;
    std::unique_ptr<SystemWakeSubscription> m_wakeSubscription;
    QMetaObject::Connection m_storeObservation;
};
