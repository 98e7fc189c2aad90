/*
 * Checks how a session bus probe sorts its peers, using real unix sockets: scripted listeners
 * first, then a private dbus-daemon. One test maps what a peer does to an outcome. The other
 * points DBUS_SESSION_BUS_ADDRESS at a peer, lets the replacement run and looks at what is left in
 * that variable. Steps that need dbus-daemon are skipped where it is not installed.
 */
#include "Platform/Linux/SessionBusProbe.h"

#include "Support/PrivateSessionBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A unix socket listener that takes every connection and then does what `peer` does with it (on its own thread);
// connections stay open until the listener goes.
class ListeningPeer {
public:
    using Peer = std::function<void(int fd)>;
    explicit ListeningPeer(Peer peer) : m_peer(std::move(peer)) {
        const std::string path = QFile::encodeName(m_dir.filePath(QStringLiteral("bus"))).toStdString();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct was zeroed above, so the copied path ends in a null byte although only its
        // characters are copied.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        // A constructor cannot use ASSERT, so the result is kept and each test asserts bound()
        // before it relies on the peer.
        m_bound = ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listener, 8) == 0;
        m_address = "unix:path=" + QByteArray::fromStdString(path);
        // Started last, once the listener and the peer it uses are in place.
        m_thread = std::thread([this] {
            while (!m_stopping) {
                pollfd poll{m_listener, POLLIN, 0};
                // Waits at most 20 ms at a time, so the loop soon sees m_stopping; a blocking
                // accept would keep the destructor's join waiting when no client comes.
                if (::poll(&poll, 1, 20) <= 0) continue;
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0) continue;
                // Only this thread touches the list while it runs; the destructor reads it after
                // the join, so no lock is needed.
                m_connections.push_back(fd);
                // An empty peer leaves the connection open without a word, which is the silent
                // case.
                if (m_peer) m_peer(fd);
            }
        });
    }
    ~ListeningPeer() {
        m_stopping = true;
        m_thread.join();
        for (const int fd : m_connections) ::close(fd);
        ::close(m_listener);
    }
    bool bound() const { return m_bound; }
    QByteArray address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    Peer m_peer;
    int m_listener = -1;
    bool m_bound = false;
    QByteArray m_address;
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_connections;
    std::thread m_thread;
};

// Reads the client's first line (the authentication), then answers `reply` (nothing when empty).
ListeningPeer::Peer answeringAuth(std::string reply) {
    return [reply](int fd) {
        std::string line;
        // One byte at a time, so nothing after the line end is consumed. The loop also ends when
        // the client closes, which lets the listener's thread finish.
        char c = 0;
        while (line.find("\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) line += c;
        // MSG_NOSIGNAL matters when the client has already left: a plain send could then raise
        // SIGPIPE and end the whole test program.
        if (!reply.empty()) (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    };
}

constexpr int timeoutMs = 300;

// Silence means that the wait ran out, even after an accepted authentication. A refusal or a
// hang-up counts as an answer, because the client learns at once where it stands.
TEST(SessionBusProbe, TellsASilentBusFromOneThatAnswers) {
    using Outcome = SessionBusProbe::Outcome;
    const struct {
        const char* name;
        ListeningPeer::Peer peer;
        Outcome expected;
    } cases[] = {
        {"takes the connection and says nothing", {}, Outcome::silent},
        {"accepts the authentication, never answers Hello", answeringAuth("OK 0123456789abcdef0123456789abcdef\r\n"), Outcome::silent},
        {"refuses the authentication in words", answeringAuth("REJECTED EXTERNAL\r\n"), Outcome::answers},
        {"hangs up", [](int fd) { ::shutdown(fd, SHUT_RDWR); }, Outcome::answers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListeningPeer peer(c.peer);
        ASSERT_TRUE(peer.bound());
        EXPECT_EQ(SessionBusProbe::probe(peer.address(), timeoutMs), c.expected);
    }

    QTemporaryDir dir;
    // Nothing listens at a path in a fresh folder, so the connection itself fails.
    EXPECT_EQ(SessionBusProbe::probe("unix:path=" + QFile::encodeName(dir.filePath("none")), timeoutMs), Outcome::unreachable);
    EXPECT_EQ(SessionBusProbe::probe("tcp:host=127.0.0.1,port=9", timeoutMs), Outcome::notProbed);
    EXPECT_EQ(SessionBusProbe::probe("not an address", timeoutMs), Outcome::notProbed);

    // Skipped only here, so the cases above still run without dbus-daemon.
    if (!PrivateSessionBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateSessionBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    EXPECT_EQ(SessionBusProbe::probe(address.toUtf8(), timeoutMs), Outcome::answers);
}

// Restores the session bus variables of this process when it goes.
struct BusVariables {
    // Reads empty both for an unset variable and for an empty one, so either is unset at the end.
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ~BusVariables() {
        if (address.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
};

TEST(SessionBusProbe, ASilentSessionBusIsReplacedByABusOfOurOwn) {
    if (!PrivateSessionBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
    const BusVariables restore;
    PrivateSessionBus own;
    const QByteArray ownAddress = own.start().toUtf8();
    ASSERT_FALSE(ownAddress.isEmpty());
    int started = 0;
    auto startOwn = [&]() -> std::optional<QByteArray> {
        ++started;
        return ownAddress;
    };

    // An answering bus stays; nothing is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ownAddress);
    EXPECT_EQ(SessionBusProbe::replaceSilentBus(startOwn, timeoutMs), std::nullopt);
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), ownAddress);
    EXPECT_EQ(started, 0);

    ListeningPeer silent({});
    ASSERT_TRUE(silent.bound());
    qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address());
    const auto warning = SessionBusProbe::replaceSilentBus(startOwn, timeoutMs);
    ASSERT_TRUE(warning);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), ownAddress);
    EXPECT_TRUE(warning->contains(QString::fromUtf8(silent.address()))) << warning->toStdString();
    EXPECT_TRUE(warning->contains(QString::fromUtf8(ownAddress))) << warning->toStdString();

    // No bus of our own (or one as silent): an address the libraries refuse at once, instead of the wait.
    for (const std::optional<QByteArray>& offered : {std::optional<QByteArray>(), std::optional<QByteArray>(silent.address())}) {
        // Set again in each round, since the round before left "disabled:" here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address());
        const auto without = SessionBusProbe::replaceSilentBus([&] { return offered; }, timeoutMs);
        ASSERT_TRUE(without);
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
        EXPECT_TRUE(without->contains("unavailable")) << without->toStdString();
    }
}

} // namespace
