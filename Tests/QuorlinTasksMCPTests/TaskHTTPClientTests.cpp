/*
 * Checks the HTTP client beneath the tools in the order a request needs its parts: the address,
 * the bearer token, the request itself, and the way a reply or failure becomes a value or a typed
 * error. Settings come from an environment map passed to the constructor, with a configuration
 * file and a secret store as fallbacks. Both fallbacks are replaced for a test by scoped helpers
 * that must outlive the client's calls. Most requests go to a scripted fake API; the other peers
 * stand in for redirects, a proxy, and replies that are slow, endless or oversized. Where nothing
 * may be sent, the tests check the peer's record as well as the error.
 */
#include "FakeTaskAPI.h"

#include "JsonPrinters.h"
#include "QuorlinTasksMCP/TaskHTTPClient.h"

#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

namespace {

const QString kToken = QStringLiteral("token-123");

// Installs an in-memory secret store for the test's lifetime.
struct StoredToken {
    // Shared with the registry, so a test can change the contents or availability after
    // installation and the client sees it at its next read.
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    // No value leaves the store empty, while an empty string is stored as an entry. The client
    // must treat both as having no token, and the tests tell them apart.
    explicit StoredToken(const std::optional<QString>& token) {
        if (token) store->items.insert({KeychainManager::serviceName, TaskHTTPClient::tokenAccount}, *token);
        PlatformRegistry::shared().set<SecretStore>(store);
    }
    // The registry is shared by the whole process, so the store must be taken out again. This also
    // means that two of these objects must not overlap: the first to be destroyed would remove the
    // other's store.
    ~StoredToken() { PlatformRegistry::shared().reset<SecretStore>(); }
};

// Passing std::nullopt leaves the token variable out of the map, which makes the client turn to
// the secret store. An empty string sets the variable to empty, which does not.
TaskHTTPClient clientFor(const FakeTaskAPI& api, const std::optional<QString>& token = kToken) {
    TaskHTTPClient::Environment env{{TaskHTTPClient::urlVariable, api.baseURL()}};
    if (token) env.insert(TaskHTTPClient::tokenVariable, *token);
    return TaskHTTPClient(env);
}

// Gives a success a visible text of its own, so comparing with an expected message fails readably
// instead of reading an error that is not there.
QString failureText(const Result<QJsonValue, ToolError>& result) {
    return result ? QStringLiteral("<success>") : errorDescription(result.error());
}

// A loopback port with nothing listening on it.
int closedPort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before closing, because serverPort() returns 0 once the server has stopped listening.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(TaskHTTPClientLocation, EnvironmentURLOnlyWhenWellFormed) {
    TemporaryAppFolder folder; // no configuration file: the default port
    const QString fallback = QStringLiteral("http://127.0.0.1:17384");
    const struct { QString value; QString expected; } cases[] = {
        {QStringLiteral("http://127.0.0.1:9000"), QStringLiteral("http://127.0.0.1:9000")},
        {QStringLiteral("https://tasks.example.com/api"), QStringLiteral("https://tasks.example.com/api")},
        {QString(), fallback},
        {QStringLiteral("not a url"), fallback},
        {QStringLiteral("relative/path"), fallback},
        {QStringLiteral("ftp://127.0.0.1/"), fallback},
        {QStringLiteral("http://"), fallback},
    };
    for (const auto& c : cases) {
        TaskHTTPClient client({{TaskHTTPClient::urlVariable, c.value}});
        EXPECT_EQ(client.baseURL().toString(), c.expected) << c.value.toStdString();
    }
    // With no variable at all the result is the same as with an unusable one.
    EXPECT_EQ(TaskHTTPClient({}).baseURL().toString(), fallback);
}

// Without a usable URL variable the port comes from the configuration, which is only read.
TEST(TaskHTTPClientLocation, PortFromTheConfigurationFile) {
    // The port is used only if the whole way to it is sound: valid JSON, an object under "tasks"
    // and a number within range. 70000 is above 65535, the highest TCP port, so the default is
    // used. None of these problems is reported as an error.
    const struct { const char* name; std::optional<QByteArray> config; int port; } cases[] = {
        {"no file", std::nullopt, 17384},
        {"configured port", QByteArray(R"({"tasks":{"apiPort":18000}})"), 18000},
        {"no tasks section", QByteArray(R"({"general":{}})"), 17384},
        {"no port in the section", QByteArray(R"({"tasks":{"enabled":true}})"), 17384},
        {"not JSON", QByteArray("port = 18000"), 17384},
        {"port out of range", QByteArray(R"({"tasks":{"apiPort":70000}})"), 17384},
        {"section of the wrong type", QByteArray(R"({"tasks":"18000"})"), 17384},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that the file of one case cannot supply the port of the
        // next.
        TemporaryAppFolder folder;
        if (c.config) writeFileBytes(folder.file(QStringLiteral("config.json")), *c.config);
        // The variable is present but empty, which must lead to the configuration just as a
        // missing one does.
        const TaskHTTPClient client({{TaskHTTPClient::urlVariable, QString()}});
        EXPECT_EQ(client.baseURL().toString(), QStringLiteral("http://127.0.0.1:%1").arg(c.port)) << c.name;
        // Read only: the file is unchanged and nothing is added beside it.
        if (c.config) {
            EXPECT_EQ(readFileBytes(folder.file(QStringLiteral("config.json"))), *c.config) << c.name;
        }
        // Hidden entries are listed too, so a lock or temporary file with a leading dot would also
        // be noticed.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  c.config ? QStringList{QStringLiteral("config.json")} : QStringList()) << c.name;
    }
}

TEST(TaskHTTPClientLocation, URLVariableWinsOverTheConfiguration) {
    TemporaryAppFolder folder;
    // A valid configuration with another port: had the file won, the result would end in 18000 and
    // not in 9000.
    writeFileBytes(folder.file(QStringLiteral("config.json")), R"({"tasks":{"apiPort":18000}})");
    EXPECT_EQ(TaskHTTPClient({{TaskHTTPClient::urlVariable, QStringLiteral("http://127.0.0.1:9000")}}).baseURL().toString(),
              QStringLiteral("http://127.0.0.1:9000"));
}

// The token is optional in the C++ sense, and the difference between empty and absent matters: an
// empty variable blocks the stored token, an absent one allows it. An absent optional does not
// compare equal to an empty string, so the first check tells the two apart. Spaces around a token
// are kept.
TEST(TaskHTTPClientLocation, TokenVariableKeptAsGivenEvenWhenEmpty) {
    EXPECT_EQ(TaskHTTPClient({{TaskHTTPClient::tokenVariable, QString()}}).environmentToken(), QString());
    EXPECT_EQ(TaskHTTPClient({{TaskHTTPClient::tokenVariable, QStringLiteral(" a ")}}).environmentToken(), QStringLiteral(" a "));
    EXPECT_FALSE(TaskHTTPClient({}).environmentToken().has_value());
}

TEST(TaskHTTPClientLocation, LoopbackHosts) {
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.10", "::1"})
        EXPECT_TRUE(TaskAPILocation::isLoopbackHost(QLatin1String(host))) << host;
    for (const char* host : {"192.168.1.2", "example.com", "localhost.example.com", "0.0.0.0", ""})
        EXPECT_FALSE(TaskAPILocation::isLoopbackHost(QLatin1String(host))) << host;
}

TEST(TaskHTTPClientToken, EnvironmentTokenIsSentAsBearer) {
    FakeTaskAPI api;
    // A different token is stored as well, so the header shows which of the two sources wins.
    StoredToken stored(QStringLiteral("from-keychain"));
    api.setJsonReply(200, QJsonArray());
    ASSERT_TRUE(clientFor(api).request(QStringLiteral("GET"), QStringLiteral("/v1/tasks")));
    // Stops here if nothing was recorded, since the next line reads the first element.
    ASSERT_EQ(api.requests().size(), 1);
    EXPECT_EQ(api.requests()[0].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer ") + kToken);
}

// The token is looked up for each request and not kept from the first one, so a token changed
// while the client is running takes effect without a new client.
TEST(TaskHTTPClientToken, StoredTokenIsReadOnEveryRequest) {
    FakeTaskAPI api;
    StoredToken stored(QStringLiteral("first"));
    api.setJsonReply(200, QJsonArray());
    const TaskHTTPClient client = clientFor(api, std::nullopt);
    ASSERT_TRUE(client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks")));
    // Replaces the entry under the same service and account between two requests of the same
    // client.
    stored.store->items.insert({KeychainManager::serviceName, TaskHTTPClient::tokenAccount}, QStringLiteral("second"));
    ASSERT_TRUE(client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks")));
    ASSERT_EQ(api.requests().size(), 2);
    EXPECT_EQ(api.requests()[0].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer first"));
    EXPECT_EQ(api.requests()[1].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer second"));
}

TEST(TaskHTTPClientToken, MissingTokenSendsNothing) {
    FakeTaskAPI api;
    // The first case has a good token in the store, yet the empty variable counts as given and
    // stops the search. In the last case the store holds a token but cannot be read, which gives
    // the same error as having none.
    const struct { const char* name; std::optional<QString> environment; std::optional<QString> stored; bool unavailable; } cases[] = {
        {"empty environment token does not fall back", QString(), QStringLiteral("stored"), false},
        {"no token anywhere", std::nullopt, std::nullopt, false},
        {"empty stored token", std::nullopt, QString(), false},
        {"secret store unavailable", std::nullopt, QStringLiteral("stored"), true},
    };
    for (const auto& c : cases) {
        // Created inside the loop so that each case installs its own store and removes it before
        // the next one.
        StoredToken stored(c.stored);
        stored.store->unavailable = c.unavailable;
        const auto result = clientFor(api, c.environment).request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), ToolError(MCPError::connection(QStringLiteral("No Tasks bearer token is available")))) << c.name;
    }
    EXPECT_TRUE(api.requests().isEmpty());
}

// The token from the secret store goes only to a loopback address. For any other host the client
// acts as if no token existed and fails before connecting. A token from the environment is not
// bound by this, as the proxy test below shows by getting as far as a transport failure.
TEST(TaskHTTPClientToken, StoredTokenNeverLeavesThisComputer) {
    StoredToken stored(QStringLiteral("stored"));
    // A documentation address: nothing is sent, so nothing has to listen there.
    TaskHTTPClient remote({{TaskHTTPClient::urlVariable, QStringLiteral("http://192.0.2.1:9/")}});
    EXPECT_FALSE(remote.mayUseStoredToken());
    EXPECT_EQ(failureText(remote.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"))),
              QStringLiteral("No Tasks bearer token is available"));
    // The counterpart for a local address. Only the decision is asked for and no request is made,
    // so the port need not be open.
    EXPECT_TRUE(TaskHTTPClient({{TaskHTTPClient::urlVariable, QStringLiteral("http://localhost:9/")}}).mayUseStoredToken());
}

TEST(TaskHTTPClientRequest, GetSendsNoBodyAndNoContentType) {
    FakeTaskAPI api;
    api.setJsonReply(200, QJsonArray());
    ASSERT_TRUE(clientFor(api).request(QStringLiteral("GET"), QStringLiteral("/v1/tasks?status=open")));
    // value(0) gives an empty record if no request arrived, so the checks below fail instead of
    // reading past the end of the list.
    const auto sent = api.requests().value(0);
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    EXPECT_EQ(sent.target, QStringLiteral("/v1/tasks?status=open"));
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_FALSE(sent.headers.contains(QStringLiteral("content-type")));
    // No preference for a type: the HTTP library's "*/*" says as much as no header.
    EXPECT_EQ(sent.headers.value(QStringLiteral("accept"), QStringLiteral("*/*")), QStringLiteral("*/*"));
}

// The null member must survive: it tells the API to change the field, where a missing key would
// say nothing about it.
TEST(TaskHTTPClientRequest, BodyIsCompactJson) {
    FakeTaskAPI api;
    api.setJsonReply(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("X")}});
    const QJsonObject body{{QStringLiteral("title"), QStringLiteral("A b")}, {QStringLiteral("dueAt"), QJsonValue::Null}};
    ASSERT_TRUE(clientFor(api).request(QStringLiteral("PATCH"), QStringLiteral("/v1/tasks/abc"), body));
    const auto sent = api.requests().value(0);
    EXPECT_EQ(sent.method, QStringLiteral("PATCH"));
    EXPECT_EQ(sent.headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    // Indented output from QJsonDocument contains line breaks, so this one check is enough to tell
    // it from the compact form.
    EXPECT_FALSE(sent.body.contains('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), body);
}

// The request path begins with a slash, so resolving it against the base URL drops "/api" and
// sends "/v1/tasks" instead of "/api/v1/tasks".
TEST(TaskHTTPClientRequest, PathReplacesTheBaseURLsPath) {
    FakeTaskAPI api;
    api.setJsonReply(200, QJsonArray());
    TaskHTTPClient client({{TaskHTTPClient::urlVariable, api.baseURL() + QStringLiteral("/api")},
                           {TaskHTTPClient::tokenVariable, kToken}});
    ASSERT_TRUE(client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks?status=all")));
    EXPECT_EQ(api.requests().value(0).target, QStringLiteral("/v1/tasks?status=all"));
}

TEST(TaskHTTPClientRequest, UnresolvablePathSendsNothing) {
    FakeTaskAPI api;
    // The bracket of the IPv6 host is never closed, so no URL can be formed. The base URL and
    // token are fine, which leaves the path as the only cause.
    const auto result = clientFor(api).request(QStringLiteral("GET"), QStringLiteral("http://[::1"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ToolError(MCPError::connection(QStringLiteral("Invalid Tasks URL"))));
    EXPECT_TRUE(api.requests().isEmpty());
}

TEST(TaskHTTPClientRequest, RepliesAndRefusals) {
    FakeTaskAPI api;
    const QJsonObject task{{QStringLiteral("id"), QStringLiteral("A")}, {QStringLiteral("title"), QStringLiteral("t")}};
    // A case with a value expects success, one without expects the error text. The API's own
    // message is used only if the refusal is a JSON object made up of strings:
    // {"error":"Bad","code":3} has a number in it, so the status is reported instead. A 204 turns
    // into {"deleted": true}, the value the delete tool passes on.
    const struct { const char* name; FakeTaskAPI::Reply reply; std::optional<QJsonValue> value; QString error; } cases[] = {
        {"object", {200, R"({"id":"A","title":"t"})"}, QJsonValue(task), {}},
        {"array", {200, R"([{"id":"A","title":"t"}])"}, QJsonValue(QJsonArray{task}), {}},
        {"created", {201, R"({"id":"A","title":"t"})"}, QJsonValue(task), {}},
        {"no content", {204, {}}, QJsonValue(QJsonObject{{QStringLiteral("deleted"), true}}), {}},
        {"error text", {404, R"({"error":"Task not found."})"}, std::nullopt, QStringLiteral("Task not found.")},
        {"plain text", {500, "boom", "text/plain"}, std::nullopt, QStringLiteral("Tasks request failed with status 500")},
        {"not all strings", {400, R"({"error":"Bad","code":3})"}, std::nullopt, QStringLiteral("Tasks request failed with status 400")},
        {"no error member", {409, R"({"message":"Conflict"})"}, std::nullopt, QStringLiteral("Tasks request failed with status 409")},
        {"array refusal", {400, R"(["error"])"}, std::nullopt, QStringLiteral("Tasks request failed with status 400")},
        {"empty refusal", {401, {}}, std::nullopt, QStringLiteral("Tasks request failed with status 401")},
        {"redirect not followed", {302, {}}, std::nullopt, QStringLiteral("Tasks request failed with status 302")},
    };
    for (const auto& c : cases) {
        api.setReply(c.reply);
        const auto result = clientFor(api).request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
        // The ASSERTs in both branches end the test before a value or error is read from a result
        // that does not hold it.
        if (c.value) {
            ASSERT_TRUE(result) << c.name << ": " << failureText(result).toStdString();
            EXPECT_EQ(*result, *c.value) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), ToolError(MCPError::connection(c.error))) << c.name;
        }
    }
}

// The token goes to the configured address only: a redirect, even within the API, is not followed, and no proxy
// the environment names sees the request.
TEST(TaskHTTPClientRequest, TheTokenGoesToTheConfiguredAddressOnly) {
    FakeHTTPServer api;
    // The redirect has an error text of its own. Getting "Moved." back proves that the first reply
    // was treated as the final answer.
    api.script("GET", "/v1/tasks", {{307, R"({"error":"Moved."})", "application/json; charset=utf-8", 0, {{"Location", "/v2/tasks"}}}});
    // Would answer with success if the client did follow, so a followed redirect fails the
    // assertion below.
    api.script("GET", "/v2/tasks", {{200, "[]"}});
    const auto redirected = TaskHTTPClient({{TaskHTTPClient::urlVariable, api.url().toString()}, {TaskHTTPClient::tokenVariable, kToken}})
                                .request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
    ASSERT_FALSE(redirected);
    EXPECT_EQ(redirected.error(), ToolError(MCPError::connection(QStringLiteral("Moved."))));
    EXPECT_TRUE(api.requests("/v2/tasks").isEmpty());

    FakeHTTPServer proxy;
    // The proxy also has a good answer ready. If the client went through it, the request would
    // succeed instead of failing.
    proxy.script("GET", "/v1/tasks", {{200, "[]"}});
    // The variable belongs to the whole process, so its old value is saved for restoring after the
    // request.
    const QByteArray previous = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.url().toString().toUtf8());
    // Names under .invalid are reserved and never resolve, so a direct connection has to fail. The
    // host is not loopback either, which avoids any exception for local addresses in proxy
    // handling.
    TaskHTTPClient remote({{TaskHTTPClient::urlVariable, QStringLiteral("http://tasks.example.invalid:8123")},
                           {TaskHTTPClient::tokenVariable, kToken}});
    remote.setTimeoutMs(2000);
    const auto direct = remote.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
    // Restored before the assertions, because a failing ASSERT returns from the test at once and
    // would leave the variable set for later tests.
    if (previous.isEmpty()) qunsetenv("http_proxy");
    else qputenv("http_proxy", previous);
    ASSERT_FALSE(direct);
    // A transport error means that the client tried to reach the host itself; the request count of
    // the proxy confirms it.
    EXPECT_TRUE(std::holds_alternative<TransportError>(direct.error())) << failureText(direct).toStdString();
    EXPECT_EQ(proxy.requestCount(), 0);
}

TEST(TaskHTTPClientRequest, SuccessBodyThatIsNotAJsonContainerIsAJsonError) {
    FakeTaskAPI api;
    // "5" is valid JSON but neither an object nor an array, so it is refused in the same way as
    // text that does not parse or an object that is cut off.
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("5"), QByteArray("{\"a\":")}) {
        api.setReply({200, body});
        const auto result = clientFor(api).request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
        ASSERT_FALSE(result) << body.constData();
        EXPECT_TRUE(std::holds_alternative<JsonError>(result.error())) << body.constData();
        EXPECT_FALSE(failureText(result).isEmpty());
    }
}

// A failure to connect keeps its own error type and the HTTP library's wording, and is not turned
// into one of the client's own messages about Tasks.
TEST(TaskHTTPClientRequest, TransportFailuresPassThrough) {
    TaskHTTPClient refused({{TaskHTTPClient::urlVariable, QStringLiteral("http://127.0.0.1:%1").arg(closedPort())},
                            {TaskHTTPClient::tokenVariable, kToken}});
    const auto result = refused.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<TransportError>(result.error()));
    EXPECT_EQ(failureText(result).toStdString(), httplib::to_string(httplib::Error::Connection));
}

TEST(TaskHTTPClientRequest, SlowReplyTimesOut) {
    FakeTaskAPI api;
    // The reply is held back for 800 ms, well past the 100 ms limit set below, so the request must
    // end before it arrives.
    api.setReply({200, "[]", "application/json", 800});
    TaskHTTPClient client = clientFor(api);
    client.setTimeoutMs(100);
    const auto result = client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ToolError(TransportError{QStringLiteral("The request timed out.")}));
}

// A peer that keeps the reply trickling in never lets a read time out; the request still ends at its time-out.
TEST(TaskHTTPClientRequest, AReplyThatTricklesInEndsAtTheTimeOut) {
    httplib::Server peer;
    // Written by the test thread and read by the thread that is sending the reply, hence atomic.
    std::atomic<bool> stopping{false};
    peer.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json; charset=utf-8", [&](size_t, httplib::DataSink& sink) {
            // One space every 20 ms: each read gets data long before 300 ms have passed, so a
            // limit on single reads would never trigger. The loop ends when the client has gone or
            // the test is stopping.
            while (!stopping && sink.is_writable() && sink.write(" ", 1))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return false;
        });
    });
    // Binding first makes the port known here, before the thread starts serving; listen_after_bind
    // then blocks that thread until stop() is called.
    const int port = peer.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { peer.listen_after_bind(); });
    while (!peer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    TaskHTTPClient client({{TaskHTTPClient::urlVariable, QStringLiteral("http://127.0.0.1:%1").arg(port)},
                           {TaskHTTPClient::tokenVariable, kToken}});
    client.setTimeoutMs(300);
    // EXPECT and not ASSERT: the test must go on to the join below even if this fails, since
    // destroying a thread that is still joinable ends the program.
    EXPECT_EQ(failureText(client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"))), QStringLiteral("The request timed out."));
    // Set before stopping the server so that a reply still being written ends too, and the join
    // does not wait on it.
    stopping = true;
    peer.stop();
    serving.join();
}

// A reply past the limit ends the request with an error at once instead of filling memory until the time-out; the
// client hangs up, so an endless body is not read on. A reply of exactly the limit is still an answer.
TEST(TaskHTTPClientRequest, RepliesPastTheLimitEndWithAnError) {
    using Shape = OversizedAnswerPeer::Shape;
    // 65536 bytes, which the error message reports as 64 KiB.
    constexpr qint64 limit = 64 * 1024;
    // An answer is given as its shape, its length and its status. The declared lengths are 262144
    // and 65537 bytes, the second being the smallest that must fail. The limit applies to refusals
    // as well: a 500, 401 or 407 with an endless body gives the size error and not the text for
    // its status.
    const struct { const char* name; OversizedAnswerPeer::Answer answer; } cases[] = {
        {"endless chunked body", {Shape::endless}},
        {"declared body past the limit", {Shape::declaredLength, 4 * limit}},
        {"one byte past the limit", {Shape::declaredLength, limit + 1}},
        {"endless refusal", {Shape::endless, 0, 500}},
        {"endless refusal of the token", {Shape::endless, 0, 401}},
        {"endless proxy refusal", {Shape::endless, 0, 407}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OversizedAnswerPeer peer(c.answer);
        TaskHTTPClient client({{TaskHTTPClient::urlVariable, peer.url().toString()}, {TaskHTTPClient::tokenVariable, kToken}});
        client.setMaxReplyBytes(limit);
        // Far longer than the test should take, so that an error can come only from the size limit
        // and not from the time-out.
        client.setTimeoutMs(30'000);
        const auto result = client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks?status=all"));
        EXPECT_EQ(failureText(result), QStringLiteral("The Tasks reply is larger than 64 KiB."));
        // Only an endless body shows that the client closes the connection, because one with a
        // declared length comes to an end by itself.
        if (c.answer.shape == Shape::endless) {
            EXPECT_TRUE(peer.waitForHangUp());
        }
    }

    FakeTaskAPI api;
    // 1 + 65534 + 1 = 65536 bytes, exactly the limit. The spaces are valid JSON whitespace, so the
    // body still parses as an empty array.
    QByteArray exact = "[" + QByteArray(limit - 2, ' ') + "]";
    api.setReply({200, exact});
    TaskHTTPClient client = clientFor(api);
    client.setMaxReplyBytes(limit);
    const auto result = client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks"));
    ASSERT_TRUE(result) << failureText(result).toStdString();
    EXPECT_EQ(*result, QJsonValue(QJsonArray()));
    // The default when no limit is set: 64 shifted left by 20 bits is 67108864 bytes, or 64 MiB.
    EXPECT_EQ(TaskHTTPClient::maxReplyBytes, qint64(64) << 20);
}
