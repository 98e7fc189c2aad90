#pragma once

#include "Support/TestFolders.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// A PulseAudio daemon of one test only: its own runtime folder, the given modules (a null sink unless told
// otherwise), one socket that allows anonymous clients.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QStringList& modules = {QStringLiteral("module-null-sink sink_name=quiet channels=2")}) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--disable-shm")};
        for (const QString& module : modules) arguments << QStringLiteral("-L") << module;
        arguments << QStringLiteral("-L") << QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket();
        m_process.start(program, arguments);
        waitUntil([&] { return QFile::exists(socket()) || m_process.state() == QProcess::NotRunning; }, 5000);
    }
    ~PrivateSoundServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool running() const { return m_process.state() == QProcess::Running && QFile::exists(socket()); }
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    QByteArray server() const { return "unix:" + socket().toUtf8(); }
    QString log() { return QString::fromUtf8(m_process.readAll()); }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
