#include "HaldenCore/AI/LoopbackServer.h"
#include "HaldenCore/AI/OAuthPKCE.h"

#include "Support/AITestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// The empty line at the end closes the header block, so this is a complete request without a body.
QByteArray get(const QString& target) { return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// Compared byte for byte with the reply body, and its size gives the expected Content-Length, so a
// change to the server's page must be repeated here.
const QByteArray callbackPage = "<html><body style=\"font-family:-apple-system;padding:40px\">You can close this tab "
                                "and return to Quorlin.</body></html>";

TEST(OAuthPKCE, ChallengeOfTheRFCExampleAndRandomTokens) {
    EXPECT_EQ(OAuthPKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // 43 characters is the length of 32 bytes in unpadded base64url: 256 bits at 6 bits per
    // character, rounded up.
    const QRegularExpression shape("^[A-Za-z0-9_-]{43}$");
    const QString a = OAuthPKCE::randomToken(), b = OAuthPKCE::randomToken();
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(LoopbackServer, AnswersTheCallbackWithThePageAndOthersWith404) {
    LoopbackServer server("/callback");
    const auto port = server.start();
    ASSERT_TRUE(port);
    std::optional<LoopbackServer::Outcome> outcome;
    server.waitForCallback(5000, OpenRouterAuthError{"late"}, [&](const auto& o) { outcome = o; });

    auto icon = rawHttpExchange("127.0.0.1", *port, {get("/favicon.ico")});
    EXPECT_EQ(awaitFuture(icon), "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"
                                 "Content-Length: 9\r\nConnection: close\r\n\r\nNot found");
    // A 404 must not end the wait, since browsers ask for an icon on their own.
    EXPECT_FALSE(outcome);

    // The path must match exactly: a trailing slash, different case or a longer name that merely
    // starts with the callback path all miss.
    for (const char* near : {"/callback/", "/Callback", "/callbackx?code=1"}) {
        auto miss = rawHttpExchange("127.0.0.1", *port, {get(near)});
        EXPECT_TRUE(awaitFuture(miss).startsWith("HTTP/1.1 404 Not Found\r\n")) << near;
    }
    EXPECT_FALSE(outcome);

    auto hit = rawHttpExchange("127.0.0.1", *port, {get("/callback?code=abc&state=s1")});
    EXPECT_EQ(awaitFuture(hit), "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                    QByteArray::number(callbackPage.size()) + "\r\nConnection: close\r\n\r\n" +
                                    callbackPage);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->query(), "code=abc&state=s1");

    // A second hit is answered but the first outcome stays.
    auto again = rawHttpExchange("127.0.0.1", *port, {get("/callback?code=zzz")});
    EXPECT_TRUE(awaitFuture(again).startsWith("HTTP/1.1 200 OK"));
    std::optional<LoopbackServer::Outcome> later;
    // No event loop runs between this call and the check below, so the stored outcome has to be
    // delivered inside waitForCallback itself.
    server.waitForCallback(10, OpenRouterAuthError{"late"}, [&](const auto& o) { later = o; });
    ASSERT_TRUE(later && *later);
    EXPECT_EQ((*later)->query(), "code=abc&state=s1");
}

TEST(LoopbackServer, RequestLineSplitAcrossWritesAndEarlyCallback) {
    LoopbackServer server("/auth/callback");
    const auto port = server.start();
    ASSERT_TRUE(port);
    // The request line arrives in three pieces; the server waits for its end.
    auto split = rawHttpExchange("127.0.0.1", *port, {"GET /auth/cal", "lback?code=9 HT", "TP/1.1\r\nHost: x\r\n\r\n"}, 30);
    EXPECT_TRUE(awaitFuture(split).startsWith("HTTP/1.1 200 OK"));
    // The callback came before anyone waited: the wait ends at once.
    std::optional<LoopbackServer::Outcome> outcome;
    server.waitForCallback(5000, OpenRouterAuthError{"late"}, [&](const auto& o) { outcome = o; });
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->query(), "code=9");
}

TEST(LoopbackServer, GarbageGets404AndSilentConnectionsAreClosed) {
    LoopbackServer server("/callback");
    // Shortened before start() so that the silent connection below is dropped quickly.
    server.silentConnectionTimeoutMs = 150;
    const auto port = server.start();
    ASSERT_TRUE(port);
    auto binary = rawHttpExchange("127.0.0.1", *port, {QByteArray("\xff\xfe\r\n\r\n", 6)});
    EXPECT_TRUE(awaitFuture(binary).startsWith("HTTP/1.1 404"));
    auto oneWord = rawHttpExchange("127.0.0.1", *port, {"GET\r\n\r\n"});
    EXPECT_TRUE(awaitFuture(oneWord).startsWith("HTTP/1.1 404"));
    QElapsedTimer clock;
    clock.start();
    // The path matches, but without a line end there is no request to answer, so the connection
    // closes with zero bytes sent.
    auto silent = rawHttpExchange("127.0.0.1", *port, {"GET /callback"}); // never ends its line
    EXPECT_EQ(awaitFuture(silent, 3000), QByteArray());
    // Ties the empty result to the server's 150 ms limit; running out the 3000 ms wait above would
    // fail here.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(LoopbackServer, TimeOutDeliversTheGivenErrorAndStopClosesThePort) {
    LoopbackServer server("/callback");
    const auto port = server.start();
    ASSERT_TRUE(port);
    std::optional<LoopbackServer::Outcome> outcome;
    server.waitForCallback(50, OpenRouterAuthError{"Timed out waiting for the browser."},
                           [&](const auto& o) { outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(describe(outcome->error()), "OpenRouter sign-in failed: Timed out waiting for the browser.");
    server.stop();
    // The local copy of the port number outlives stop(), so the same port can be tried again.
    auto refused = rawHttpExchange("127.0.0.1", *port, {get("/callback")});
    EXPECT_EQ(awaitFuture(refused), "connect failed");
}

TEST(LoopbackServer, CancelEndsTheWaitAndIPv6LoopbackSharesThePort) {
    LoopbackServer server("/callback");
    const auto port = server.start();
    ASSERT_TRUE(port);
    QTcpServer probe;
    // Skips the IPv6 part on machines where ::1 cannot be bound; port 0 lets the system pick any
    // free port for the probe.
    if (probe.listen(QHostAddress::LocalHostIPv6, 0)) {
        probe.close();
        auto v6 = rawHttpExchange("::1", *port, {get("/other")});
        EXPECT_TRUE(awaitFuture(v6).startsWith("HTTP/1.1 404"));
    }
    std::optional<LoopbackServer::Outcome> outcome;
    server.waitForCallback(5000, OpenRouterAuthError{"late"}, [&](const auto& o) { outcome = o; });
    server.cancelWait();
    // Checked without waiting, so cancelWait() must call the handler before it returns.
    ASSERT_TRUE(outcome && !*outcome);
    // Tells a cancelled wait apart from the "late" error that a timeout would have delivered.
    EXPECT_TRUE(isCancellation(outcome->error()));
}

} // namespace
