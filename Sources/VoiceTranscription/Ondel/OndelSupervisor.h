#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class OndelEngine;
class QProcess;

// One start of the engine: waits for the previous supervisor, prepares the data folder, launches the engine,
// waits until it is healthy, ends it when it stops answering its health check, and relaunches it after each exit
// while its token is current. Acts on the engine only
// while its token is the engine's; ends (and deletes itself) once a superseded run's process has exited.
class OndelSupervisor : public QObject {
    Q_OBJECT
public:
    OndelSupervisor(OndelEngine& engine, qint64 token, QPointer<OndelSupervisor> previous);

    void begin();

Q_SIGNALS:
    void finished();

private:
    void supervise();
    void loop();
    void launched(QProcess* process);
    void probe(QProcess* process, QElapsedTimer sinceLaunch);
    void becameReady(QProcess* process);
    // While the engine runs: checks its health now and then and ends it when it stops answering.
    void watch(QPointer<QProcess> process, int unanswered);
    void endHung(QProcess* process);
    void exited(const QString& outcome);
    void fail(const QString& message);
    void finish();
    // Removes the discovery file and stops leftover engines on a worker; `then` runs on the main thread.
    void stopStaleHelper(std::function<void()> then);
    std::optional<QString> prepareDataDirectory();
    bool current() const;

    OndelEngine& m_engine;
    const qint64 m_token;
    QPointer<OndelSupervisor> m_previous;
    QString m_executable;
    int m_restartCount = 0;
    std::optional<QElapsedTimer> m_readyAt;
    bool m_hung = false; // the latest launch was ended because it stopped answering
    bool m_finished = false;
};
