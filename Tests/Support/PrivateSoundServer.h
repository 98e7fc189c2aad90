#pragma once

#include "Support/TestFolders.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
        // Until then the process counts as starting, however far the server has got.
        if (!m_process.waitForStarted(10000)) return;
        // The socket's file appears when the server binds it, a moment before it listens: a client that comes in
        // between is refused.
        waitUntil([&] { return accepts(socket()) || m_process.state() == QProcess::NotRunning; }, 10000);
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
    static bool accepts(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return accepted;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};
