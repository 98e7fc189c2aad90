#include "ondel/PeerUsers.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

namespace {

// The connection seen from the other end: its remote address is the peer socket's local one.
bool fillPeerEnd(int socket, inet_diag_req_v2& request) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t localLength = sizeof local;
    socklen_t remoteLength = sizeof remote;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) return false;
    if (local.ss_family != remote.ss_family) return false;
    request.sdiag_family = uint8_t(local.ss_family);
    if (local.ss_family == AF_INET) {
        const auto& ours = reinterpret_cast<const sockaddr_in&>(local);
        const auto& theirs = reinterpret_cast<const sockaddr_in&>(remote);
        request.id.idiag_src[0] = theirs.sin_addr.s_addr;
        request.id.idiag_sport = theirs.sin_port;
        request.id.idiag_dst[0] = ours.sin_addr.s_addr;
        request.id.idiag_dport = ours.sin_port;
        return true;
    }
    if (local.ss_family == AF_INET6) { // v4-mapped addresses too: the kernel looks those up as IPv4
        const auto& ours = reinterpret_cast<const sockaddr_in6&>(local);
        const auto& theirs = reinterpret_cast<const sockaddr_in6&>(remote);
        std::memcpy(request.id.idiag_src, &theirs.sin6_addr, sizeof theirs.sin6_addr);
        request.id.idiag_sport = theirs.sin6_port;
        std::memcpy(request.id.idiag_dst, &ours.sin6_addr, sizeof ours.sin6_addr);
        request.id.idiag_dport = ours.sin6_port;
        return true;
    }
    return false;
}

} // namespace

PeerUsers::PeerUsers() : m_netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}

PeerUsers::~PeerUsers() {
    if (m_netlink >= 0) ::close(m_netlink);
}

std::optional<uid_t> PeerUsers::of(int socket) {
    if (m_netlink < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    if (!fillPeerEnd(socket, query.request)) return std::nullopt;
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST; // no dump: the one socket with exactly these ends
    query.header.nlmsg_seq = ++m_sequence;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0u;
    query.request.id.idiag_cookie[0] = query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent = 0;
    do sent = ::sendto(m_netlink, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(sizeof query)) return std::nullopt;

    // The kernel answers while it takes the query; the wait only covers a kernel that is slow to.
    alignas(nlmsghdr) char answer[8192];
    while (true) {
        const ssize_t n = ::recv(m_netlink, answer, sizeof answer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd one{m_netlink, POLLIN, 0};
            if (::poll(&one, 1, 1000) <= 0) return std::nullopt;
            continue;
        }
        if (n <= 0) return std::nullopt;
        ssize_t left = n;
        for (auto* message = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(message, left); message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_seq != m_sequence) continue; // the late answer of an earlier query
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt; // an error: no such socket
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return std::nullopt;
            const auto& found = *static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
            // No program holds the socket any more (it was closed, or waits out its time as a bare record that
            // the kernel reports as root's): it belongs to nobody.
            if (found.idiag_inode == 0) return std::nullopt;
            return uid_t(found.idiag_uid);
        }
    }
}

} // namespace ondel
