/*
 * Checks the shared HTTP client against local servers: which answers count as results, which
 * failures get which kind, how large an answer may grow, where redirects may lead and what may
 * appear in logs. A helper sends one request and spins the event loop until its callback fires, so
 * each test reads as if the client were synchronous. An HTTP status of whatever value is a result
 * for the caller to judge; errors are kept for requests that got no complete answer within their
 * limits.
 */
#include "CommandPalette/Integrations/IntegrationHTTPClient.h"

#include "Support/FakeHTTPServer.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Blocks for at most 10 s, then reports a transport error "no answer" instead of hanging. A
// request's own time-out has to be shorter than that, or the test sees this stand-by error and not
// the client's. The callback writes to a local by reference, and the context object given to the
// client leaves scope together with it.
ServiceResult sendAndWait(const ServiceRequest& request) {
    QObject context;
    std::optional<ServiceResult> result;
    IntegrationHTTPClient::shared().send(request, &context, [&](ServiceResult r) { result = r; });
    waitUntil([&] { return result.has_value(); }, 10000);
    return result.value_or(std::unexpected(ServiceError{ServiceError::Kind::transport, "no answer"}));
}

TEST(IntegrationHTTPClient, AnswersEveryStatusWithItsBodyAndSendsMethodHeadersAndBody) {
    FakeHTTPServer server;
    // The script is keyed by the path alone; the query stays visible in the request's target,
    // which is checked below.
    server.script("PUT", "/thing", {{418, "short and stout"}});
    ServiceRequest request;
    request.method = "PUT";
    request.url = QUrl(server.url().toString() + "/thing?x=1");
    request.headers = {{"X-Probe", "yes"}, {"Content-Type", "text/plain"}};
    request.body = "payload";
    const ServiceResult result = sendAndWait(request);
    ASSERT_TRUE(result.has_value());
    // A 418 still arrives as a value: the client does not turn error statuses into errors.
    EXPECT_EQ(result->status, 418);
    EXPECT_EQ(result->body, "short and stout");
    const auto seen = server.requests().first();
    EXPECT_EQ(seen.target, "/thing?x=1");
    EXPECT_EQ(seen.header("X-Probe"), "yes");
    EXPECT_EQ(seen.body, "payload");
}

TEST(IntegrationHTTPClient, FailuresWithoutAnAnswerAreTyped) {
    FakeHTTPServer server;
    server.script("GET", "/slow", {{200, "{}", "application/json; charset=utf-8", 2000}});

    ServiceRequest slow;
    slow.url = QUrl(server.url().toString() + "/slow");
    // A tenth of the server's delay of 2000 ms, so the time-out comes first with a wide margin.
    slow.timeoutMs = 200;
    const ServiceResult timedOut = sendAndWait(slow);
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().kind, ServiceError::Kind::timedOut);

    // Schemes other than http and https are refused, and so is an http address without a host.
    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http:///nohost", "mailto:a@b.c"}) {
        ServiceRequest odd;
        odd.url = QUrl(QString::fromUtf8(address));
        const ServiceResult refused = sendAndWait(odd);
        ASSERT_FALSE(refused.has_value()) << address;
        EXPECT_EQ(refused.error().kind, ServiceError::Kind::unsupportedURL) << address;
    }

    // Nothing listens on the port of a server that is gone.
    const QUrl closed = FakeHTTPServer::unservedURL();
    ServiceRequest refusedConnection;
    refusedConnection.url = QUrl(closed.toString() + "/x?secret=abc");
    const ServiceResult refused = sendAndWait(refusedConnection);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ServiceError::Kind::transport);
    // The description may end up in a log or on screen, so the query of the failed address must
    // not be part of it.
    EXPECT_FALSE(refused.error().description.contains("secret=abc")) << refused.error().description.toStdString();
}

// An answer past the request's limit ends it with a clear error once the limit passes, whatever its status (a
// refusal of the credentials too, which Qt's own client keeps whole before handing any of it over), and
// the client hangs up instead of reading on; an answer of exactly the limit is kept whole. Without a limit of its
// own a request keeps at most 8 MiB.
TEST(IntegrationHTTPClient, AnswersPastTheLimitEndWithAClearError) {
    using Shape = OversizedAnswerPeer::Shape;
    // 65,536 bytes, which the error text gives as 64 KiB.
    constexpr qint64 limit = 64 * 1024;
    // A limit of 0 leaves the request's default in place, which is how the last case reaches the 8
    // MiB text. The declared lengths are 256 KiB and 65,537 bytes; the latter, with the
    // exact-limit answer at the end of this test, pins the comparison to "more than", not "at
    // least".
    const struct { const char* name; OversizedAnswerPeer::Answer answer; qint64 limit; QString text; } cases[] = {
        {"endless body", {Shape::endless}, limit, "The answer is larger than 64 KiB."},
        {"endless error body", {Shape::endless, 0, 500}, limit, "The answer is larger than 64 KiB."},
        {"endless refusal of the credentials", {Shape::endless, 0, 401}, limit, "The answer is larger than 64 KiB."},
        {"endless refusal by a proxy", {Shape::endless, 0, 407}, limit, "The answer is larger than 64 KiB."},
        {"declared body past the limit", {Shape::declaredLength, 4 * limit}, limit, "The answer is larger than 64 KiB."},
        {"one byte past the limit", {Shape::declaredLength, limit + 1}, limit, "The answer is larger than 64 KiB."},
        {"endless body, default limit", {Shape::endless}, 0, "The answer is larger than 8 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OversizedAnswerPeer peer(c.answer);
        ServiceRequest request;
        request.url = QUrl(peer.url().toString() + "/list");
        request.timeoutMs = 5000;
        if (c.limit) request.maxBodyBytes = c.limit;
        const ServiceResult result = sendAndWait(request);
        ASSERT_FALSE(result.has_value()) << result->status;
        EXPECT_EQ(result.error().kind, ServiceError::Kind::tooLarge);
        EXPECT_EQ(result.error().description, c.text);
        // Only an endless answer proves an early stop. A declared body is small enough that the
        // peer may have written it all into socket buffers before the client hangs up.
        if (c.answer.shape == Shape::endless) {
            EXPECT_TRUE(peer.waitForHangUp());
            // The client stopped reading near the limit: the peer got out far less than its 128 MiB.
            EXPECT_LT(peer.bytesSent(), qint64(32) << 20);
        }
    }

    // A body of many reads within a large limit.
    {
        // 20 MiB lies above the default limit and below the 32 MiB set here, so it arrives only if
        // the request's own limit replaces the default.
        OversizedAnswerPeer big({Shape::declaredLength, 20 << 20});
        ServiceRequest request;
        request.url = QUrl(big.url().toString() + "/big");
        request.maxBodyBytes = 32 << 20;
        const ServiceResult result = sendAndWait(request);
        ASSERT_TRUE(result.has_value()) << result.error().description.toStdString();
        EXPECT_EQ(result->body.size(), 20 << 20);
    }

    FakeHTTPServer server;
    const QByteArray exact(limit, 'x');
    server.script("GET", "/exact", {{200, exact}});
    ServiceRequest request;
    request.url = QUrl(server.url().toString() + "/exact");
    request.maxBodyBytes = limit;
    const ServiceResult result = sendAndWait(request);
    ASSERT_TRUE(result.has_value()) << result.error().description.toStdString();
    EXPECT_EQ(result->body, exact);
}

// A body that stops coming before its end is no answer: the idle time-out ends the request as such.
TEST(IntegrationHTTPClient, ABodyCutOffByTheTimeOutIsNoAnswer) {
    OversizedAnswerPeer::Answer stalling;
    // Some of the body has arrived when the peer falls silent; the client must not pass those 4096
    // bytes on as a complete answer.
    stalling.stallAfterBytes = 4096;
    OversizedAnswerPeer peer(stalling);
    ServiceRequest request;
    request.url = QUrl(peer.url().toString() + "/list");
    request.timeoutMs = 300;
    const ServiceResult result = sendAndWait(request);
    ASSERT_FALSE(result.has_value()) << result->status << " with " << result->body.size() << " bytes";
    EXPECT_EQ(result.error().kind, ServiceError::Kind::timedOut);
}

TEST(IntegrationHTTPClient, RedirectsStayWithinTheOrigin) {
    FakeHTTPServer other; // another port: another origin
    other.script("GET", "/landing", {{200, "elsewhere"}});
    FakeHTTPServer server;
    server.script("GET", "/same", {{200, "same origin"}});
    // A relative Location resolves against the first address and so stays on the same host and
    // port.
    server.script("GET", "/to-same", {{302, {}, "text/plain", 0, {{"Location", "/same"}}}});
    server.script("GET", "/to-other",
                  {{302, {}, "text/plain", 0, {{"Location", other.url().toString().toUtf8() + "/landing"}}}});

    ServiceRequest request;
    request.url = QUrl(server.url().toString() + "/to-same");
    const ServiceResult followed = sendAndWait(request);
    ASSERT_TRUE(followed.has_value());
    EXPECT_EQ(followed->body, "same origin");

    request.url = QUrl(server.url().toString() + "/to-other");
    // Makes the stakes plain: following this redirect could carry the token to another origin.
    request.headers = {{"Authorization", "Bearer secret"}};
    const ServiceResult stopped = sendAndWait(request);
    // Accepts both an error and the 302 itself; only the other server's 200 would be wrong. The
    // request count below is the firm proof that nothing went there.
    EXPECT_FALSE(stopped.has_value() && stopped->status == 200);
    EXPECT_EQ(other.requestCount(), 0);
}

TEST(IntegrationHTTPClient, LogLinesLeaveOutQueryAndCredentials) {
    // User, password, query and fragment go, while scheme, host, port and path stay, enough to
    // tell which service was called.
    EXPECT_EQ(IntegrationHTTPClient::loggableAddress(QUrl("https://user:pw@h.example:8443/api/x?token=abc#frag")),
              "https://h.example:8443/api/x");
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("::1"));
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("LOCALHOST"));
    EXPECT_FALSE(IntegrationHTTPClient::isLoopbackHost("192.168.1.2"));
    // The whole name has to match; a name that merely begins with "localhost" is an ordinary
    // remote host.
    EXPECT_FALSE(IntegrationHTTPClient::isLoopbackHost("localhost.example.com"));
}

} // namespace

namespace {

// Qt takes a plain function as its message handler, which cannot capture a test's locals, so the
// list is reached through this pointer. It is null while no test is recording.
QStringList* capturedWarnings = nullptr;
// Replaces the normal output while installed: other message types are dropped, not passed on.
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && capturedWarnings) capturedWarnings->append(message);
}

TEST(IntegrationHTTPClient, ASecretToAPlainHttpHostElsewhereIsLoggedOnceByHostOnly) {
    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    FakeHTTPServer local;
    // Four requests, one warning: the first address causes it, the second has the same host, the
    // third is loopback and the fourth uses https. The 192.0.2.x range is reserved for
    // documentation, so no real service is contacted.
    for (const QString& address : {QStringLiteral("http://192.0.2.7:9/a?token=1"), QStringLiteral("http://192.0.2.7:9/b"),
                                   local.url().toString() + QStringLiteral("/c"), QStringLiteral("https://192.0.2.8:9/d")}) {
        ServiceRequest request;
        request.url = QUrl(address);
        request.carriesSecret = true;
        // Nobody is expected to answer at the remote addresses, so each attempt is cut short. The
        // results are ignored; only the log matters.
        request.timeoutMs = 100;
        sendAndWait(request);
    }
    // Undone before the first ASSERT, which leaves the function when it fails and would otherwise
    // leave a handler pointing at a dead list.
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
    EXPECT_TRUE(warnings[0].contains("192.0.2.7"));
    EXPECT_FALSE(warnings[0].contains("token"));
}

} // namespace
