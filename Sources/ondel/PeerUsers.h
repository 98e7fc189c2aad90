#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace ondel {

// Finds the user whose program holds the other end of a loopback TCP connection (IPv4 or IPv6): one query to the
// kernel's socket diagnostics (NETLINK_SOCK_DIAG) for exactly that connection's addresses and ports, asking for the
// socket whose local end is the connection's remote one. Nothing when no program holds that socket any more (its
// program closed it), or the kernel answers no socket diagnostics. One thread at a time.
class PeerUsers {
public:
    PeerUsers();
    ~PeerUsers();
    PeerUsers(const PeerUsers&) = delete;
    PeerUsers& operator=(const PeerUsers&) = delete;

    std::optional<uid_t> of(int socket);
    // Whether the kernel takes socket diagnostics queries at all.
    bool available() const { return m_netlink >= 0; }

private:
    int m_netlink = -1;
    uint32_t m_sequence = 0;
};

} // namespace ondel
