#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OndelSupervisor;
class ProcessTable;

// Owns the dictation engine process: finds it, prepares its data folder, clears a stale discovery file and
// leftover engines, launches "ondel app", waits for its health check, publishes its state and restarts it with a
// growing delay when it quits, giving up after repeated quick exits. Main thread; never blocks it.
class OndelEngine : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { stopped, starting, running, failed };
        Kind kind = Kind::stopped;
        QString version; // running: the engine's own version text, empty when its status could not be read
        QString message; // failed: what a person reads

        static State stopped() { return {}; }
        static State starting() { return {Kind::starting, {}, {}}; }
        static State running(QString version) { return {Kind::running, std::move(version), {}}; }
        static State failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
        bool isRunning() const { return kind == Kind::running; }
        bool operator==(const State&) const = default;
    };

    // The supervisor's delays in seconds; tests shorten them.
    struct Timing {
        double readinessTimeout = 60;  // longest wait for the first healthy answer after a launch
        double probeInterval = 0.25;   // pause between two health probes
        double healthyReset = 30;      // a run healthy this long resets the restart count
        QList<double> restartDelays{1, 2, 5, 10, 30};
        double killGrace = 5;          // terminate request of stop() to the forced kill
        double quitGrace = 2;          // at the application's quit: terminate request to the kill
        double healthCheckInterval = 5; // while running: pause between two health checks
        int unansweredChecks = 3;       // this many failed checks in a row: the engine hangs and is ended
        double leftoverGrace = 3;      // leftover engines: terminate signal to kill signal
    };

    struct Options {
        QString dataDirectory;
        // The engine executable; none when this build has no engine.
        std::function<std::optional<QString>()> locateExecutable = [] { return executable(helperURL()); };
        Timing timing;
        std::shared_ptr<ProcessTable> processTable; // null: the registry's
        OndelClient* client = nullptr;              // null: a client of its own on the data folder's discovery file
    };

    explicit OndelEngine(Options options, QObject* parent = nullptr);
    ~OndelEngine() override;

    // The process-wide engine on `dataDirectory()` and the shared client.
    static OndelEngine& shared();
    // The application folder + "/Ondel".
    static QString dataDirectory();
    // The engine folder: "QUORLIN_ONDEL_ENGINE" when set and not empty (no fall-back when it names nothing), else
    // "ondel" beside this executable, else the engine target's folder in the build tree; none when nothing is there.
    static std::optional<QString> helperURL();
    // "<folder>/ondel" when it is an executable file.
    static std::optional<QString> executable(const std::optional<QString>& folder);

    const State& state() const { return m_state; }
    OndelClient& client() const { return *m_client; }
    const QString& folder() const { return m_options.dataDirectory; }
    const Timing& timing() const { return m_options.timing; }
    // Launches so far (the latest process's id is `processId()`); for the supervisor's observers.
    qint64 processId() const;

    // Begins supervising unless the engine is running or starting.
    void start();
    // Ends supervision and terminates the engine; killed after the grace when it lingers.
    void stop();
    // For the application's quit, after which no timer runs: ends supervision and terminates the engine, kills it
    // when it has not ended within the quit grace (a stopped or hung engine) and removes its discovery file.
    // Returns once the engine is gone.
    void stopBeforeQuit();
    void restart();

Q_SIGNALS:
    void stateChanged(const OndelEngine::State& state);

private:
    friend class OndelSupervisor;
    void setState(const State& state);
    bool isCurrent(qint64 token) const { return token == m_token; }
    void adoptProcess(QProcess* process) { m_process = process; }
    std::shared_ptr<ProcessTable> processTable() const;

    Options m_options;
    OndelClient* m_client;
    State m_state;
    QPointer<QProcess> m_process;
    QPointer<OndelSupervisor> m_supervisor;
    qint64 m_token = 0;
};
