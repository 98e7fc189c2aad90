/*
 * Opens the listening sockets and hands each worker its own descriptors. For each address
 * openTaskAPIListeners() lets a QTcpServer listen briefly to settle the port and get an error
 * text, closes it, and has listener() open the lasting non-blocking socket on the same port, which
 * is then duplicated for the other workers. The port settled by the first address is carried over
 * to the next.
 */
#include "TaskIntegration/TaskAPIListeners.h"

#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskLogging.h"

#include <QHostAddress>
#include <QTcpServer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on the address and port; -1 with errno.
int listener(const QHostAddress& address, quint16 port, int backlog) {
    const bool any = address == QHostAddress(QHostAddress::Any);
    // Any is served by one IPv6 socket with IPV6_V6ONLY off, so an IPv4 peer shows up there as a
    // mapped address such as ::ffff:127.0.0.1.
    const bool v6 = any || address.protocol() == QAbstractSocket::IPv6Protocol;
    const int descriptor = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const int one = 1, zero = 0;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one); // as QTcpServer does
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        // For Any the address stays all zeros from the initialiser above, which is the IPv6
        // wildcard.
        if (!any) {
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        }
        // Every interface means IPv4 too, as QTcpServer listens on Any; ::1 means IPv6 only.
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, any ? &zero : &one, sizeof one);
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(descriptor, backlog) != 0) {
        // close() may overwrite errno, and the caller builds its failure text from it.
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

void closeAll(const TaskAPIListenSockets& sockets) {
    // The duplicates are closed too, since a socket keeps listening until its last descriptor is
    // closed.
    for (const QList<qintptr>& descriptors : sockets.perWorker)
        for (qintptr descriptor : descriptors) ::close(int(descriptor));
}

} // namespace

Result<TaskAPIListenSockets, QString> openTaskAPIListeners(quint16 port, bool allowLocalNetwork, int workers, int backlog) {
    const QList<QHostAddress> addresses = allowLocalNetwork
        ? QList<QHostAddress>{QHostAddress(QHostAddress::Any)}
        : QList<QHostAddress>{QHostAddress(TaskAPIServer::loopbackAddress), QHostAddress(TaskAPIServer::loopbackAddressV6)};
    TaskAPIListenSockets sockets;
    sockets.perWorker.resize(size_t(workers));
    for (const QHostAddress& address : addresses) {
        // Qt's listener first: it fails where the port is taken with the description users know, and picks the port
        // when none was asked for.
        const quint16 wanted = sockets.port ? sockets.port : port;
        QTcpServer probe;
        if (!probe.listen(address, wanted)) {
            // Non-zero only once an earlier address is listening, so a failed probe on the first
            // address ends the call instead.
            if (sockets.port) { // IPv6 loopback missing or taken: 127.0.0.1 still serves
                qCWarning(lcTaskAPI, "Task API could not also listen on %s port %u: %s", qUtf8Printable(address.toString()),
                          unsigned(wanted), qUtf8Printable(probe.errorString()));
                continue;
            }
            qCWarning(lcTaskAPI, "Task API could not listen on port %u: %s", unsigned(port), qUtf8Printable(probe.errorString()));
            return failure(probe.errorString());
        }
        const quint16 actual = probe.serverPort();
        // The port must be free again before listener() takes it: on Linux SO_REUSEADDR does not
        // let two sockets listen on the same address and port.
        probe.close();
        const int descriptor = listener(address, actual, backlog);
        if (descriptor < 0) {
            // The text is taken before closeAll(), whose close() calls may change errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            closeAll(sockets);
            qCWarning(lcTaskAPI, "Task API could not listen on port %u: %s", unsigned(actual), qUtf8Printable(reason));
            return failure(reason);
        }
        // The same socket for every worker: whichever is free takes the next connection.
        for (int worker = 0; worker < workers; ++worker)
            sockets.perWorker[size_t(worker)].append(worker == 0 ? descriptor : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
        // With port 0 the first pass may get 49152, say; the second pass then asks for 49152 on
        // ::1, so both addresses share one port.
        sockets.port = actual;
    }
    return sockets;
}
