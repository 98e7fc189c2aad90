#include "CommandPalette/Integrations/IntegrationHTTPClient.h"

#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

ServiceResult sendAndWait(const ServiceRequest& request) {
    QObject context;
    std::optional<ServiceResult> result;
    IntegrationHTTPClient::shared().send(request, &context, [&](ServiceResult r) { result = r; });
    waitUntil([&] { return result.has_value(); }, 10000);
    return result.value_or(std::unexpected(ServiceError{ServiceError::Kind::transport, "no answer"}));
}

TEST(IntegrationHTTPClient, AnswersEveryStatusWithItsBodyAndSendsMethodHeadersAndBody) {
    FakeHTTPServer server;
    server.script("PUT", "/thing", {{418, "short and stout"}});
    ServiceRequest request;
    request.method = "PUT";
    request.url = QUrl(server.url().toString() + "/thing?x=1");
    request.headers = {{"X-Probe", "yes"}, {"Content-Type", "text/plain"}};
    request.body = "payload";
    const ServiceResult result = sendAndWait(request);
    ASSERT_TRUE(result.has_value());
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
    slow.timeoutMs = 200;
    const ServiceResult timedOut = sendAndWait(slow);
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().kind, ServiceError::Kind::timedOut);

    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http:///nohost", "mailto:a@b.c"}) {
        ServiceRequest odd;
        odd.url = QUrl(QString::fromUtf8(address));
        const ServiceResult refused = sendAndWait(odd);
        ASSERT_FALSE(refused.has_value()) << address;
        EXPECT_EQ(refused.error().kind, ServiceError::Kind::unsupportedURL) << address;
    }

    // Nothing listens on the port of a server that is gone.
    QUrl closed;
    {
        FakeHTTPServer gone;
        closed = gone.url();
    }
    ServiceRequest refusedConnection;
    refusedConnection.url = QUrl(closed.toString() + "/x?secret=abc");
    const ServiceResult refused = sendAndWait(refusedConnection);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ServiceError::Kind::transport);
    EXPECT_FALSE(refused.error().description.contains("secret=abc")) << refused.error().description.toStdString();
}

TEST(IntegrationHTTPClient, RedirectsStayWithinTheOrigin) {
    FakeHTTPServer other; // another port: another origin
    other.script("GET", "/landing", {{200, "elsewhere"}});
    FakeHTTPServer server;
    server.script("GET", "/same", {{200, "same origin"}});
    server.script("GET", "/to-same", {{302, {}, "text/plain", 0, {{"Location", "/same"}}}});
    server.script("GET", "/to-other",
                  {{302, {}, "text/plain", 0, {{"Location", other.url().toString().toUtf8() + "/landing"}}}});

    ServiceRequest request;
    request.url = QUrl(server.url().toString() + "/to-same");
    const ServiceResult followed = sendAndWait(request);
    ASSERT_TRUE(followed.has_value());
    EXPECT_EQ(followed->body, "same origin");

    request.url = QUrl(server.url().toString() + "/to-other");
    request.headers = {{"Authorization", "Bearer secret"}};
    const ServiceResult stopped = sendAndWait(request);
    EXPECT_FALSE(stopped.has_value() && stopped->status == 200);
    EXPECT_EQ(other.requestCount(), 0);
}

TEST(IntegrationHTTPClient, LogLinesLeaveOutQueryAndCredentials) {
    EXPECT_EQ(IntegrationHTTPClient::loggableAddress(QUrl("https://user:pw@h.example:8443/api/x?token=abc#frag")),
              "https://h.example:8443/api/x");
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("::1"));
    EXPECT_TRUE(IntegrationHTTPClient::isLoopbackHost("LOCALHOST"));
    EXPECT_FALSE(IntegrationHTTPClient::isLoopbackHost("192.168.1.2"));
    EXPECT_FALSE(IntegrationHTTPClient::isLoopbackHost("localhost.example.com"));
}

} // namespace

namespace {

QStringList* capturedWarnings = nullptr;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && capturedWarnings) capturedWarnings->append(message);
}

TEST(IntegrationHTTPClient, ASecretToAPlainHttpHostElsewhereIsLoggedOnceByHostOnly) {
    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    FakeHTTPServer local;
    for (const QString& address : {QStringLiteral("http://192.0.2.7:9/a?token=1"), QStringLiteral("http://192.0.2.7:9/b"),
                                   local.url().toString() + QStringLiteral("/c"), QStringLiteral("https://192.0.2.8:9/d")}) {
        ServiceRequest request;
        request.url = QUrl(address);
        request.carriesSecret = true;
        request.timeoutMs = 100;
        sendAndWait(request);
    }
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
    EXPECT_TRUE(warnings[0].contains("192.0.2.7"));
    EXPECT_FALSE(warnings[0].contains("token"));
}

} // namespace
