#pragma once

#include "HaldenCore/Keyboard/EspansoCLI.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ConfigFileWatcher;
class FileEvents;
class ProcessTable;

// What the runtime reaches outside itself; tests replace parts of it.
struct EspansoRuntimeEnvironment {
    std::function<EspansoSetup()> discover;     // empty: EspansoSetup::discover()
    std::shared_ptr<ProcessTable> processes;    // null: the registry's
    std::shared_ptr<FileEvents> fileEvents;     // null: the registry's
    int waiterTimeoutMs = 45'000;
    double orphanMinimumAgeSeconds = 60;
    int restartSpacingMs = 2'000;               // at most one apply restart per this long
    int orphanRestartSpacingMs = 60'000;        // at most one restart of unseen processes per this long
    double watchDebounceSeconds = 0.5;
};

// The application's one supervisor of Espanso: where it is, whether it runs, what it loaded, and how the last
// apply of changed files ended. Keeps Espanso headless, starts it, restarts copies of it that its status command
// cannot see, and makes it take up changed files by restarting it. Main thread; blocking work runs on the thread
// pool and comes back here.
class EspansoRuntime : public QObject {
    Q_OBJECT
public:
    struct ApplyResult {
        enum class Kind { failed, reloaded, notRunning };
        Kind kind = Kind::notRunning;
        QString message; // failed only

        static ApplyResult failed(QString message) { return {Kind::failed, std::move(message)}; }
        static ApplyResult of(Kind kind) { return {kind, {}}; }
        bool operator==(const ApplyResult&) const = default;
    };
    struct Apply {
        QDateTime date;
        ApplyResult result;
        bool operator==(const Apply&) const = default;
    };

    using Environment = EspansoRuntimeEnvironment;

    static EspansoRuntime& shared();
    explicit EspansoRuntime(Environment environment = {}, QObject* parent = nullptr);
    ~EspansoRuntime() override;

    const std::optional<EspansoSetup>& setup() const { return m_setup; }
    bool isRunning() const { return m_isRunning; }
    const EspansoSecureInput& secureInput() const { return m_secureInput; }
    const std::optional<QList<QStringList>>& loadedTriggers() const { return m_loadedTriggers; }
    const std::optional<Apply>& lastApply() const { return m_lastApply; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString>& startError() const { return m_startError; }
    bool isEnabled() const { return m_isEnabled; }
    const QStringList& watchedFiles() const { return m_watchedFiles; }
    const ConfigFileWatcher* watcher() const { return m_watcher.get(); }
    int appliesStarted() const { return m_appliesStarted; }
    int appliesFinished() const { return m_appliesFinished; }

    void setEnabled(bool enabled);
    void refreshSetup(std::function<void()> done = {});
    void makeHeadless(std::function<void()> done = {});
    void start(std::function<void()> done = {});
    void refreshStatus(std::function<void()> done = {});
    void refreshWatcher(std::function<void()> done = {});
    // Every trigger of every loaded match, or none when Espanso's list was not obtained.
    void refreshLoadedMatches(std::function<void(const std::optional<QSet<QString>>&)> done = {});

    // A forced apply: restarts Espanso even when its files look unchanged.
    void scheduleApply() { requestApply(true); }
    void requestApply(bool force);
    // Answers with the outcome of the first apply that starts after the call, or a failure after 45 s.
    void nextApply(std::function<void(const ApplyResult&)> answer);

    // Blocking pieces shared by the launch, the status probe and the apply loop (any thread).
    static bool writeHeadlessSettings(const QString& settingsFile);
    static void prepareLaunch(const EspansoSetup& setup);
    static bool removeLegacyRightArrows(const EspansoSetup& setup);

Q_SIGNALS:
    void setupChanged();
    void isRunningChanged();
    void secureInputChanged();
    void loadedTriggersChanged();
    void lastApplyChanged();
    void isBusyChanged();
    void startErrorChanged();

private:
    struct Waiter {
        QUuid id;
        int after = 0;
        std::function<void(const ApplyResult&)> answer;
    };
    struct StepResult {
        std::optional<ApplyResult> result;
        std::optional<QList<KeyboardFileIdentity>> files;
        bool restarted = false; // the step ran Espanso's restart (or restarted unseen processes)
    };

    void runPass();
    void finishPass(int pass, const StepResult& step);
    void endLoop();
    void answerWaiters(const QSet<QUuid>& ids, const ApplyResult& result);
    StepResult applyStep(const std::optional<EspansoSetup>& setup, const std::optional<QList<KeyboardFileIdentity>>& previous,
                         bool wasRunning) const;
    bool restartOrphaned(const EspansoSetup& setup, const std::function<bool()>& shouldProceed) const;
    void releaseApplyHold();
    void setBusy(bool busy);
    void setRunning(bool running);

    Environment m_environment;
    std::optional<EspansoSetup> m_setup;
    bool m_isRunning = false;
    EspansoSecureInput m_secureInput;
    std::optional<QList<QStringList>> m_loadedTriggers;
    std::optional<Apply> m_lastApply;
    bool m_isBusy = false;
    std::optional<QString> m_startError;

    bool m_isEnabled = false;
    std::unique_ptr<ConfigFileWatcher> m_watcher;
    QStringList m_watchedFiles;
    bool m_applyRunning = false;
    bool m_applyQueued = false;
    int m_applyHold = 0;      // while switching on, requests wait and merge
    bool m_applyHeld = false; // a request arrived during the hold
    int m_appliesStarted = 0;
    QList<Waiter> m_waiters;
    bool m_isRefreshingStatus = false;
    bool m_forceApply = false;
    std::optional<QList<KeyboardFileIdentity>> m_appliedFiles;
    int m_appliesFinished = 0;
    struct LoadedQuery {
        int generation = 0;
        QList<std::function<void(const std::optional<QList<QStringList>>&)>> joined;
    };
    std::optional<LoadedQuery> m_loadedQuery;

    // Read by the blocking work off the main thread.
    std::shared_ptr<std::atomic<bool>> m_enabledFlag = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_busyFlag = std::make_shared<std::atomic<bool>>(false);
    // When the last apply restart and the last restart of unseen processes happened.
    QElapsedTimer m_lastRestart;
    std::shared_ptr<std::atomic<qint64>> m_lastOrphanRestartMs = std::make_shared<std::atomic<qint64>>(-1);
    QElapsedTimer m_clock;
};
