#pragma once

#include <sys/types.h>

#include <functional>

// Loopback sockets and programs of another user, for the tests of what one program's connections may do to
// another's. The socket calls are async-signal-safe: children of the test process use them.
namespace Loopback {

// A listening socket on the loopback address of `family` (AF_INET or AF_INET6) and its port; -1 when none.
int listenOn(int family, int& port, int backlog = 64);
// A connection to the loopback address of `family`; -1 when it failed.
int connectTo(int family, int port);
// Whether the other end has closed the connection (now, or within `timeoutMs`).
bool closedByServer(int client, int timeoutMs = 0);

// The user a child started by asOtherUser runs as (nobody).
constexpr uid_t otherUid = 65534;
// Whether this process may start one (it runs as root).
bool otherUserAvailable();
// Runs `body` in a child process; the child ends when it returns. -1 when it could not start. The test process has
// threads: `body` makes only async-signal-safe calls.
pid_t inChild(const std::function<void()>& body);
// The same under otherUid.
pid_t asOtherUser(const std::function<void()>& body);
// Waits for the child's end; whether it ended with 0. A child still running after 30 s is killed.
bool waitFor(pid_t child);

} // namespace Loopback
