/*
 * Keeps a test program's settings in a folder of its own and exchanges raw bytes with a server
 * over TCP. The exchange blocks on a separate thread while awaitFuture() keeps the event loop
 * running, so a server on the calling thread can answer. Failures come back as text in place of
 * the answer, such as "connect failed".
 */
#include "Support/AITestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

void isolateUserDefaults() {
    // A static initialiser runs once, so later calls do nothing. The process id keeps programs
    // running at the same time apart.
    static const QString folder = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/quorlin-ai-tests-") + 
                            QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(dir);
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        // atexit() takes a plain function, so the lambda can capture nothing and reads the folder
        // back from the environment.
        std::atexit([] { QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).removeRecursively(); });
        return dir;
    }();
    (void)folder;
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

std::future<QByteArray> rawHttpExchange(const QString& host, quint16 port, QList<QByteArray> pieces, int pauseMs) {
    const bool v6 = host.contains(QLatin1Char(':'));
    const QByteArray address = host.toLatin1();
    // Captures copies, because the caller's arguments may be gone while the thread runs.
    return std::async(std::launch::async, [=] {
        const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return QByteArray("socket failed");
        int rc;
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(port);
            ::inet_pton(AF_INET6, address.constData(), &a.sin6_addr);
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, address.constData(), &a.sin_addr);
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        if (rc != 0) {
            ::close(fd);
            return QByteArray("connect failed");
        }
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Pauses only between pieces: three pieces with 50 ms make two pauses.
            if (i > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            (void)!::send(fd, pieces[i].constData(), size_t(pieces[i].size()), MSG_NOSIGNAL);
        }
        QByteArray answer;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // Zero means the peer closed and a negative value is an error; both keep what has
            // arrived.
            if (n <= 0) break;
            answer.append(buffer, n);
        }
        ::close(fd);
        return answer;
    });
}

QByteArray awaitFuture(std::future<QByteArray>& future, int timeoutMs) {
    waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
    // get() would block on an unfinished exchange, so a timeout returns before it.
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return QByteArray("timed out");
    return future.get();
}
