/*
 * Gives tests loopback sockets for both address families and children forked from the test
 * process. Both socket openers build their address in one helper, so a family means the same to
 * listener and client. A child's outcome travels back as its exit status alone, which waitFor
 * reduces to yes or no.
 */
#include "Loopback.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Loopback {

namespace {

// Returns the size of the family's own structure, which bind and connect need, not that of the
// larger storage. A family other than AF_INET is filled in as IPv6.
socklen_t loopbackAddress(int family, int port, sockaddr_storage& address) {
    address = {};
    if (family == AF_INET) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(uint16_t(port));
        return sizeof v4;
    }
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = htons(uint16_t(port));
    return sizeof v6;
}

} // namespace

int listenOn(int family, int& port, int backlog) {
    const int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address;
    // Port 0 lets the kernel choose a free one, so getsockname has to follow bind to learn it.
    // `port` is written on success alone.
    socklen_t length = loopbackAddress(family, 0, address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                   : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    return listener;
}

int connectTo(int family, int port) {
    const int client = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address;
    const socklen_t length = loopbackAddress(family, port, address);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0) return client;
    ::close(client);
    return -1;
}

// A timeout counts as still open. Once the socket is readable, recv gives 0 for an orderly end and
// -1 for a reset; a waiting byte is consumed and means open.
bool closedByServer(int client, int timeoutMs) {
    pollfd one{client, POLLIN, 0};
    if (::poll(&one, 1, timeoutMs) <= 0) return false;
    char byte = 0;
    return ::recv(client, &byte, 1, MSG_DONTWAIT) <= 0;
}

bool otherUserAvailable() { return ::geteuid() == 0; }

pid_t inChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    body();
    ::_exit(0);
}

pid_t asOtherUser(const std::function<void()>& body) {
    return inChild([&] {
        // The group has to change first: once setuid has given up root, setgid would be refused.
        // Status 2 makes waitFor report false.
        if (::setgid(otherUid) != 0 || ::setuid(otherUid) != 0) ::_exit(2);
        body();
    });
}

bool waitFor(pid_t child) {
    int status = 0;
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= 30000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        ::usleep(10000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace Loopback
