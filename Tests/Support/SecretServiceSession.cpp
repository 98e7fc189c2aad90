/*
 * Starts a private session bus and a gnome-keyring daemon on it at the first call of shared(), and
 * keeps the outcome for the rest of the process. start() must keep its order: the bus is launched
 * and its address read, the keyring is unlocked on that bus, then the bus is polled until the
 * Secret Service name has an owner. A step that fails leaves its reason in m_problem and ends the
 * start. The daemons are stopped by a detached shell, not by the destructor.
 */
#include "Support/SecretServiceSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>


// A failed start is not tried again: later calls get the same object with the same problem().
SecretServiceSession& SecretServiceSession::shared() {
    static SecretServiceSession session;
    return session;
}

SecretServiceSession::SecretServiceSession() : m_home(std::make_unique<QTemporaryDir>()) { m_running = start(); }

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// whole type to delete it.
SecretServiceSession::~SecretServiceSession() = default;

// The bus must outlive this process: GLib's session connection ends the process when its bus goes away.
// A small watcher stops both daemons once this process has ended, however it ends.
void SecretServiceSession::stopWhenThisProcessEnds() {
    QStringList pids;
    // A pid still 0 is left out. The keyring goes before its bus: with pids 510 and 500 the script
    // ends in "kill 510 500".
    for (const qint64 pid : {m_keyringPid, m_busPid})
        if (pid > 0) pids << QString::number(pid);
    if (pids.isEmpty()) return;
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; kill %2 2>/dev/null")
                               .arg(QCoreApplication::applicationPid())
                               .arg(pids.join(QLatin1Char(' ')));
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script});
}

bool SecretServiceSession::start() {
    for (const char* tool : {"dbus-launch", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_problem = QStringLiteral("%1 is not installed (scripts/deps installs it)").arg(QLatin1String(tool));
            return false;
        }
    }
    if (!m_home->isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    const QString runtime = m_home->filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The children must not inherit the address of the user's own session bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral("dbus-launch"), {QStringLiteral("--sh-syntax")});
    if (!launch.waitForFinished(10000) || launch.exitCode() != 0) {
        m_problem = QStringLiteral("dbus-launch failed");
        return false;
    }
    const QString output = QString::fromLocal8Bit(launch.readAllStandardOutput());
    const auto address = QRegularExpression(QStringLiteral("DBUS_SESSION_BUS_ADDRESS='([^']*)'")).match(output);
    const auto pid = QRegularExpression(QStringLiteral("DBUS_SESSION_BUS_PID=(\\d+)")).match(output);
    if (!address.hasMatch() || !pid.hasMatch()) {
        m_problem = QStringLiteral("dbus-launch gave no bus address");
        return false;
    }
    m_busPid = pid.captured(1).toLongLong();
    // Called as soon as the bus pid is known, so that a failure further down still gets the bus
    // stopped.
    stopWhenThisProcessEnds();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.captured(1).toLocal8Bit());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.captured(1));

    // The login keyring is created and unlocked with the password given on standard input.
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--daemonize")});
    keyring.write("quorlin-test");
    keyring.closeWriteChannel();
    // Waits only for the launching process to end; whether the service is up is decided by the
    // polling below.
    if (!keyring.waitForFinished(10000)) {
        m_problem = QStringLiteral("gnome-keyring-daemon did not start");
        return false;
    }

    // Asked with dbus-send, so this process's own bus connection is made only by the code under test.
    const auto askBus = [&env](const QString& method) {
        QProcess send;
        send.setProcessEnvironment(env);
        send.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                 QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.") + method,
                                                 QStringLiteral("string:org.freedesktop.secrets")});
        send.waitForFinished(5000);
        return QString::fromLocal8Bit(send.readAllStandardOutput());
    };
    QElapsedTimer timer;
    timer.start();
    while (!askBus(QStringLiteral("NameHasOwner")).contains(QStringLiteral("boolean true"))) {
        if (timer.elapsed() > 5000) {
            m_problem = QStringLiteral("no Secret Service appeared on the private bus");
            return false;
        }
        QThread::msleep(20);
    }
    // With --daemonize the process that stays is not the one started above, so the bus is asked
    // for its pid: "uint32 5123" gives 5123. Without a match the pid stays 0 and the start still
    // counts.
    const auto keyringPid = QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(askBus(QStringLiteral("GetConnectionUnixProcessID")));
    if (keyringPid.hasMatch()) m_keyringPid = keyringPid.captured(1).toLongLong();
    // This second watcher names both daemons; the first knew only the bus.
    stopWhenThisProcessEnds();
    return true;
}
