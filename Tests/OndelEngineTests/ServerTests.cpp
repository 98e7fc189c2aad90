#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>

namespace {

struct Endpoint {
    int port = 0;
    std::string token;
};

Endpoint endpointOf(const EngineProcess& engine) {
    const QJsonObject file = QJsonDocument::fromJson(readFileBytes(engine.discoveryFile())).object();
    return {file.value("port").toInt(), file.value("token").toString().toStdString()};
}

class OndelServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        endpoint = endpointOf(engine);
        ASSERT_GT(endpoint.port, 0);
        http = std::make_unique<httplib::Client>("127.0.0.1", endpoint.port);
        http->set_read_timeout(20, 0);
    }
    httplib::Headers bearer(const std::string& value) const { return {{"Authorization", value}}; }
    int post(const httplib::Headers& headers, const std::string& body, std::string* reply = nullptr) {
        const auto result = http->Post("/control", headers, body, "application/json");
        if (!result) return 0;
        if (reply) *reply = result->body;
        return result->status;
    }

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
    const Case cases[] = {
        {"over 64 KB", R"({"command":"status","pad":")" + padding + R"("})", 413},
        {"not JSON", "status please", 400},
        {"a JSON array", R"(["status"])", 400},
        {"64 KB of JSON with blanks", padding.substr(0, 64 * 1024 - 20) + R"({"command":"status"})", 200},
    };
    for (const Case& c : cases) EXPECT_EQ(post(headers, c.body), c.status) << c.label;

    std::string reply;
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

    EXPECT_EQ(engine.terminate(), 0);
    EXPECT_FALSE(QFileInfo::exists(engine.discoveryFile()));
    // A second start has a new token; a client with the old one is refused.
    const Endpoint before = endpoint;
    ASSERT_TRUE(engine.start());
    const Endpoint after = endpointOf(engine);
    EXPECT_NE(after.token, before.token);
    httplib::Client fresh("127.0.0.1", after.port);
    const auto stale = fresh.Get("/health", bearer("Bearer " + before.token));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 401);
}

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

TEST(OndelLaunch, AnEmbeddedEngineEndsWithTheProgramThatStartedIt) {
    QTemporaryDir data;
    QProcess parent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDEL_APPLICATION_SUPPORT_DIR", data.path());
    env.insert("ONDEL_EMBEDDED", "1");
    env.insert("PULSE_SERVER", "unix:" + data.filePath("none"));
    parent.setProcessEnvironment(env);
    // A shell stands in for Quorlin: it starts the engine and then dies without a word.
    parent.start("/bin/sh", {"-c", QStringLiteral("\"%1\" app & echo $!; wait").arg(ONDEL_PATH)});
    ASSERT_TRUE(parent.waitForReadyRead(10000));
    const qint64 engine = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(engine, 0);
    const QString discovery = data.filePath("local-api.json");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(discovery); }, 15000));
    parent.kill();
    parent.waitForFinished(5000);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(discovery); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(engine), 0) != 0; }, 10000));
    if (::kill(pid_t(engine), 0) == 0) ::kill(pid_t(engine), SIGKILL);
}

} // namespace
