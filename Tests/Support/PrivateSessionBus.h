#pragma once

#include "Support/TestFolders.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

// A session bus of the test's own: a dbus-daemon started on demand, ended by `stop` or with the object, and by the
// kernel when the test process ends without either (a crash, an abort).
class PrivateSessionBus {
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

    // The new bus's address; empty when the daemon did not start. Services it starts get `environment` (none:
    // this process's); `configFile` replaces the standard session configuration (a bus without the installed
    // services, for one).
    QString start(const QProcessEnvironment& environment = {}, const QString& configFile = {}) {
        if (!environment.isEmpty()) m_daemon.setProcessEnvironment(environment);
        const QString config = configFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configFile;
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"), {config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !waitUntil([&] { return m_daemon.canReadLine(); })) return {};
        return QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    void stop() {
        if (m_daemon.state() == QProcess::NotRunning) return;
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    ~PrivateSessionBus() { stop(); }

private:
    QProcess m_daemon;
};
