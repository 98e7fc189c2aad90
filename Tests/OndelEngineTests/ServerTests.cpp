/*
 * Starts real engine processes and tests their local HTTP interface from outside: who is let in,
 * which bodies are accepted, how slow or bunched connections fare, and how the process ends. Port
 * and token come from the discovery file the engine writes, so a test has to wait for that file
 * before it can connect or send a signal. The fixture's tests share one running engine within a
 * test and get a new one for the next; the launch tests start their own processes to control
 * environment and arguments.
 */
#include "EngineProcess.h"

#include "ondel/ConnectionGate.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Endpoint {
    int port = 0;
    std::string token;
};

// A missing or unreadable file gives port 0 and an empty token instead of an error; SetUp turns
// port 0 into a failure.
Endpoint endpointOf(const EngineProcess& engine) {
    const QJsonObject file = QJsonDocument::fromJson(readFileBytes(engine.discoveryFile())).object();
    return {file.value("port").toInt(), file.value("token").toString().toStdString()};
}

// The engine has to be running before its discovery file is read, and the HTTP client needs the
// port from that file, which fixes the order in SetUp.
class OndelServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        endpoint = endpointOf(engine);
        ASSERT_GT(endpoint.port, 0);
        http = std::make_unique<httplib::Client>("127.0.0.1", endpoint.port);
        http->set_read_timeout(20, 0);
    }
    // Takes the whole header value, scheme included, so that a case can leave the scheme out or
    // change it.
    httplib::Headers bearer(const std::string& value) const { return {{"Authorization", value}}; }
    // Returns 0 when no HTTP response came at all, which no expected status equals. `reply` is
    // left alone in that case.
    int post(const httplib::Headers& headers, const std::string& body, std::string* reply = nullptr) {
        const auto result = http->Post("/control", headers, body, "application/json");
        if (!result) return 0;
        if (reply) *reply = result->body;
        return result->status;
    }

    // These tests need no audio, so they run on machines where no sound server can start.
    EngineProcess engine{EngineProcess::Options{.soundServer = false, .microphone = false}};
    Endpoint endpoint;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(OndelServer, EveryRequestWithoutTheRightBearerTokenIsUnauthorized) {
    const std::string status = R"({"command":"status","version":4})";
    struct Case {
        const char* label;
        httplib::Headers headers;
    };
    // Each case is wrong in one respect. The wrong token of equal length needs a comparison of
    // contents; the longer and the shorter one would pass a comparison that stops at the end of
    // the shorter text.
    const Case cases[] = {
        {"no header", {}},
        {"another token", bearer("Bearer " + std::string(endpoint.token.size(), 'a'))},
        {"the token with one more letter", bearer("Bearer " + endpoint.token + "0")},
        {"the token cut short", bearer("Bearer " + endpoint.token.substr(0, endpoint.token.size() - 1))},
        {"the token without the scheme", bearer(endpoint.token)},
        {"another scheme", bearer("Basic " + endpoint.token)},
    };
    for (const Case& c : cases) {
        const auto health = http->Get("/health", c.headers);
        ASSERT_TRUE(health) << c.label;
        EXPECT_EQ(health->status, 401) << c.label;
        EXPECT_EQ(post(c.headers, status), 401) << c.label;
        // Not even an unknown path is told apart before the token is checked.
        const auto other = http->Get("/elsewhere", c.headers);
        ASSERT_TRUE(other) << c.label;
        EXPECT_EQ(other->status, 401) << c.label;
    }
    // The right token comes last, on the same connection object: it shows that the refusals above
    // were due to the header and not to a server that refuses everyone.
    const auto health = http->Get("/health", bearer("Bearer " + endpoint.token));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(post(bearer("Bearer " + endpoint.token), status), 200);
}

TEST_F(OndelServer, LargeBodiesAndBodiesThatAreNoJsonObjectAreTurnedAway) {
    const auto headers = bearer("Bearer " + endpoint.token);
    struct Case {
        const char* label;
        std::string body;
        int status;
    };
    const std::string padding(64 * 1024, ' ');
    // The first body exceeds 65536 bytes by the JSON around its padding. The last is 65516 blanks
    // and a 20-character object, exactly 65536, so the limit itself is still allowed; blanks ahead
    // of an object are valid JSON.
    const Case cases[] = {
        {"over 64 KB", R"({"command":"status","pad":")" + padding + R"("})", 413},
        {"not JSON", "status please", 400},
        {"a JSON array", R"(["status"])", 400},
        {"64 KB of JSON with blanks", padding.substr(0, 64 * 1024 - 20) + R"({"command":"status"})", 200},
    };
    for (const Case& c : cases) EXPECT_EQ(post(headers, c.body), c.status) << c.label;

    std::string reply;
    // A command the engine does not know is still a well-formed request: HTTP says 200 and the
    // error is in the body.
    ASSERT_EQ(post(headers, R"({"command":"teleport","version":4})", &reply), 200);
    const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
    EXPECT_EQ(error.value("status"), "error");
    EXPECT_EQ(error.value("code"), "unknown-command");
}

TEST_F(OndelServer, TheDiscoveryFileIsTheOwnersAloneAndGoesWithTheEngine) {
    EXPECT_EQ(fileMode(engine.discoveryFile()), 0600);
    EXPECT_EQ(endpoint.token.size(), 64u); // 32 random bytes as hex
    const auto running = awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); });
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->appVersion, QUORLIN_VERSION);

    // A clean end gives status 0, and the file must be gone by the time the process is.
    EXPECT_EQ(engine.terminate(), 0);
    EXPECT_FALSE(QFileInfo::exists(engine.discoveryFile()));
    // A second start has a new token; a client with the old one is refused.
    const Endpoint before = endpoint;
    ASSERT_TRUE(engine.start());
    // Read again, since the second start may listen on another port; the fixture's client still
    // points at the first one.
    const Endpoint after = endpointOf(engine);
    EXPECT_NE(after.token, before.token);
    httplib::Client fresh("127.0.0.1", after.port);
    const auto stale = fresh.Get("/health", bearer("Bearer " + before.token));
    ASSERT_TRUE(stale);
    // The answer must be 401, not a failed connection: the new engine is reached and turns the old
    // token down.
    EXPECT_EQ(stale->status, 401);
}

// Connections without a token that send one byte of a request every 2 s, until the engine closes them.
class SlowClients {
public:
    // The socket list is complete before the thread starts and unchanged until it has been joined,
    // so it needs no lock. The thread starts in the body, when the atomics declared after it are
    // initialised.
    SlowClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(port));
            // Failed connects are left out, so connected() tells the test whether it got as many
            // as it asked for.
            if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) m_sockets.push_back(s);
            else ::close(s);
        }
        m_thread = std::thread([this] { drip(); });
    }
    // The sockets are closed after the join; closed earlier, their numbers could be reused while
    // the thread still writes to them.
    ~SlowClients() {
        m_stop = true;
        m_thread.join();
        for (const int s : m_sockets) ::close(s);
    }
    size_t connected() const { return m_sockets.size(); }
    // -1 until the first pass is through, so a wait for 0 cannot succeed before anything was sent.
    int open() const { return m_open; }
    int bytesSent() const { return m_sent; }

private:
    // One thread serves all sockets, sending the same position of the request to each in a pass.
    // The request has 41 bytes, so at one every 2 s its last would go out after about 80 s, far
    // beyond the 30 s the test waits for the closing.
    void drip() {
        const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::vector<bool> closed(m_sockets.size(), false);
        for (size_t at = 0; !m_stop; ++at) {
            int open = 0;
            for (size_t i = 0; i < m_sockets.size(); ++i) {
                if (closed[i]) continue;
                char byte = request[at % request.size()];
                pollfd one{m_sockets[i], POLLIN, 0};
                const bool ended = ::poll(&one, 1, 0) > 0 && ::recv(m_sockets[i], &byte, 1, MSG_DONTWAIT) <= 0;
                // A failed send also counts as closed. MSG_NOSIGNAL matters here: writing to a
                // closed connection would otherwise raise SIGPIPE and end the whole test process.
                if (ended || ::send(m_sockets[i], &byte, 1, MSG_NOSIGNAL) != 1) closed[i] = true;
                else ++open, ++m_sent;
            }
            m_open = open;
            // Sleeps in steps of 50 ms so that the destructor does not have to sit out the full 2
            // s.
            for (int slept = 0; slept < 2000 && !m_stop; slept += 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::vector<int> m_sockets;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{-1};
    std::atomic<int> m_sent{0};
};

TEST_F(OndelServer, SlowClientsHoldNoThreadAndAreClosedAtTheHeadDeadline) {
    SlowClients slow(endpoint.port, 12); // more than the server has threads
    ASSERT_EQ(slow.connected(), 12u);
    // Twelve bytes are one for each connection, so all of them have an unfinished request under
    // way before the engine is asked for anything.
    ASSERT_TRUE(waitUntil([&] { return slow.bytesSent() >= 12; }));
    // Asked while the slow connections are still dripping: if each of them held a thread, this
    // would have to wait for one to come free.
    const auto status = awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); }, 20000);
    EXPECT_TRUE(status.has_value()) << status.error().description().toStdString();
    const auto health = http->Get("/health", bearer("Bearer " + endpoint.token));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // None of them finishes its head in time: each is closed, none is ever answered.
    EXPECT_TRUE(waitUntil([&] { return slow.open() == 0; }, 30000)) << slow.open() << " still open";
}

// A burst of connections while the engine takes none (stopped here, descheduled on a busy machine) waits in its
// listen queue. With a queue of 5, the later connects were dropped and tried again only a second (then three,
// seven) later: never while the engine stayed stopped. The burst is as many as one peer may have waiting: of more,
// those whose request has not arrived yet when they are taken (on a busy machine loopback data can come a moment
// after its connection) are closed for the newer ones, as in a flood.
TEST_F(OndelServer, ABurstOfConnectionsWaitsInTheListenQueueWhileTheEngineTakesNone) {
    // Taken from the gate's own default limits, so the burst follows when that number changes.
    constexpr size_t burst = ondel::ConnectionGate::Limits{}.perPeer;
    const pid_t pid = pid_t(engine.pid());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // A failed ASSERT returns from the test at once. Without this the engine would stay stopped
    // and could not act on a request to end; a second SIGCONT after the one below does nothing.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(endpoint.port));
    std::vector<int> sockets;
    for (size_t i = 0; i < burst; ++i) {
        // Non-blocking, so that a connect the queue has no room for cannot hang the loop;
        // EINPROGRESS is the normal answer for one still under way.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(s, 0);
        sockets.push_back(s);
        const int result = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(result == 0 || errno == EINPROGRESS) << i;
    }
    const auto connected = [&] {
        size_t count = 0;
        for (const int s : sockets) {
            pollfd one{s, POLLOUT, 0};
            int error = -1;
            socklen_t length = sizeof error;
            // A socket whose connect failed polls as writable too, so SO_ERROR has to be read to
            // tell it from a connected one.
            if (::poll(&one, 1, 0) == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                ++count;
        }
        return count;
    };
    // The kernel completes connections for a listening socket by itself, so this can succeed while
    // the engine is stopped.
    ASSERT_TRUE(waitUntil([&] { return connected() == burst; }, 5000)) << connected() << " of " << burst << " connected";
    const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + endpoint.token + "\r\n\r\n";
    // Sent before the engine resumes, so that the requests are normally there when it takes the
    // connections.
    for (const int s : sockets) ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    for (size_t i = 0; i < sockets.size(); ++i) {
        std::string reply;
        char chunk[512];
        QDeadlineTimer limit(20000);
        // Reads up to the end of the status line, as a reply may arrive in pieces. Each socket has
        // 20 s in total, not per piece; a timeout or a close leaves the reply short and the check
        // below fails with its index.
        while (reply.find("\r\n") == std::string::npos && !limit.hasExpired()) {
            pollfd one{sockets[i], POLLIN, 0};
            if (::poll(&one, 1, int(limit.remainingTime())) <= 0) break;
            const ssize_t n = ::recv(sockets[i], chunk, sizeof chunk, 0);
            if (n <= 0) break;
            reply.append(chunk, size_t(n));
        }
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << i << ": " << reply.substr(0, 40);
        ::close(sockets[i]);
    }
}

// Each case breaks one condition of a proper start: the folder in the environment, or the single
// argument "app".
TEST(OndelLaunch, AWrongCallEndsWithStatus64) {
    struct Case {
        const char* label;
        QStringList arguments;
        bool dataFolder;
    };
    QTemporaryDir data;
    const Case cases[] = {
        {"no data folder", {"app"}, false},
        {"no argument", {}, true},
        {"another argument", {"serve"}, true},
    };
    for (const Case& c : cases) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test run may have the variable set itself, which would turn the first case into a
        // proper start.
        env.remove("ONDEL_APPLICATION_SUPPORT_DIR");
        if (c.dataFolder) env.insert("ONDEL_APPLICATION_SUPPORT_DIR", data.path());
        process.setProcessEnvironment(env);
        process.start(ONDEL_PATH, c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000)) << c.label;
        EXPECT_EQ(process.exitCode(), 64) << c.label;
        EXPECT_FALSE(QFileInfo::exists(data.filePath("local-api.json"))) << c.label;
    }
}

} // namespace

namespace {

// A SIGTERM the moment the discovery file appears ends the engine through its quit, which removes the file; the
// signal's default action would leave the file naming a port nobody serves. Rounds, as the moment varies.
TEST(OndelLaunch, ASigtermRightAfterTheDiscoveryFileRemovesIt) {
    // Each round has its own folder, so a file left by one round cannot pass for the next one's.
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir data;
        QProcess engine;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ONDEL_APPLICATION_SUPPORT_DIR", data.path());
        // Names a socket that does not exist in the new folder, so the engine does not find the
        // user's own sound server.
        env.insert("PULSE_SERVER", "unix:" + data.filePath("none"));
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        engine.setProcessEnvironment(env);
        engine.start(ONDEL_PATH, {"app"});
        ASSERT_TRUE(engine.waitForStarted(10000));
        const QString discovery = data.filePath("local-api.json");
        // Encoded once ahead of the loop, which then makes just a system call and a yield per
        // turn: the signal should follow the file as closely as possible, and a wait with pauses
        // would miss the early moments.
        const QByteArray path = QFile::encodeName(discovery);
        QDeadlineTimer limit(30000);
        while (::access(path.constData(), F_OK) != 0 && !limit.hasExpired()) std::this_thread::yield();
        ASSERT_FALSE(limit.hasExpired()) << "round " << round << ": no discovery file";
        ::kill(pid_t(engine.processId()), SIGTERM);
        ASSERT_TRUE(engine.waitForFinished(30000)) << "round " << round;
        // A process ended by the signal's default action would be reported as CrashExit.
        EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit) << "round " << round;
        ASSERT_FALSE(QFileInfo::exists(discovery)) << "round " << round;
    }
}

// It is asked to end, as by a quit: it removes its discovery file itself.
TEST(OndelLaunch, AnEmbeddedEngineEndsWithTheProgramThatStartedIt) {
    // The engine is a grandchild here, so QProcess cannot watch it; the test follows it by the
    // process number the shell prints and by its discovery file.
    QTemporaryDir data;
    QProcess parent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDEL_APPLICATION_SUPPORT_DIR", data.path());
    env.insert("ONDEL_EMBEDDED", "1");
    env.insert("PULSE_SERVER", "unix:" + data.filePath("none"));
    parent.setProcessEnvironment(env);
    // A shell stands in for Quorlin: it starts the engine and then dies without a word.
    parent.start("/bin/sh", {"-c", QStringLiteral("\"%1\" app & echo $!; wait").arg(ONDEL_PATH)});
    // The shell's `wait` keeps it alive after printing the number, so the engine has a living
    // parent until the test kills it.
    ASSERT_TRUE(parent.waitForReadyRead(10000));
    const qint64 engine = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(engine, 0);
    const QString discovery = data.filePath("local-api.json");
    // The file must have been there once; otherwise its absence after the kill would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(discovery); }, 15000));
    // SIGKILL cannot be caught, so the shell has no chance to pass anything on: the engine has to
    // notice the loss itself.
    parent.kill();
    parent.waitForFinished(5000);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(discovery); }, 10000));
    // Signal 0 delivers nothing and only asks whether the process exists. The file goes first and
    // the process after it, hence two waits.
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(engine), 0) != 0; }, 10000));
    // Reached with a live engine only when the expectation above failed; it keeps the process from
    // outliving the test run.
    if (::kill(pid_t(engine), 0) == 0) ::kill(pid_t(engine), SIGKILL);
}

} // namespace
