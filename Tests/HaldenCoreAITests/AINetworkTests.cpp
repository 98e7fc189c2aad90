#include "HaldenCore/AI/AINetwork.h"

#include "Support/FakeHTTPServer.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

struct Ending {
    std::optional<TransportError> error;
    bool headSeen = false;
    QByteArray body;
    int status = 0;
};

// Streams `request` and waits for its end.
Ending streamAndWait(const AINetwork::Request& request) {
    auto ending = std::make_shared<std::optional<Ending>>();
    auto body = std::make_shared<QByteArray>();
    auto status = std::make_shared<int>(0);
    AINetwork::StreamCallbacks callbacks;
    callbacks.onHead = [status](const AINetwork::Head& head) {
        *status = head.status;
        return true;
    };
    callbacks.onData = [body](const QByteArray& bytes) {
        *body += bytes;
        return true;
    };
    callbacks.onEnd = [=](const std::optional<TransportError>& error, bool headSeen) {
        *ending = Ending{error, headSeen, *body, *status};
    };
    AINetwork::stream(request, std::move(callbacks));
    EXPECT_TRUE(waitUntil([&] { return ending->has_value(); }, 20000));
    return ending->value_or(Ending{TransportError{"no end"}, false, {}, 0});
}

// A refusal with an endless body (an API key refused, a proxy that wants credentials) ends at the limit like any
// other answer, after the head, and the client hangs up long before the peer has sent much more.
TEST(AINetwork, EndlessRefusalsEndAtTheLimit) {
    constexpr qint64 limit = 256 * 1024;
    for (const int status : {401, 407, 429, 200}) {
        SCOPED_TRACE(status);
        OversizedAnswerPeer::Answer endless;
        endless.status = status;
        OversizedAnswerPeer peer(endless);
        AINetwork::Request request;
        request.url = QUrl(peer.url().toString() + "/v1/chat/completions");
        request.method = "POST";
        request.body = "{}";
        request.idleTimeoutMs = 5000;
        request.maxBytes = limit;
        const Ending ending = streamAndWait(request);
        ASSERT_TRUE(ending.error);
        EXPECT_EQ(*ending.error, AINetwork::answerTooLarge(limit));
        EXPECT_TRUE(ending.headSeen);
        EXPECT_EQ(ending.status, status);
        EXPECT_TRUE(peer.waitForHangUp());
        EXPECT_LT(peer.bytesSent(), qint64(32) << 20); // stopped near the limit, not at the peer's 128 MiB
    }
}

// A whole answer comes in order and complete; a stop from the data callback is the last callback, and the
// exchange ends (the peer sees the client go).
TEST(AINetwork, StreamedAnswersAndAStopFromTheCaller) {
    FakeHTTPServer server;
    QByteArray big;
    for (int i = 0; i < 200000; ++i) big += QByteArray::number(i) + ',';
    server.script("GET", "/big", {{200, big, "text/plain; charset=utf-8"}});
    AINetwork::Request request;
    request.url = QUrl(server.url().toString() + "/big");
    request.maxBytes = big.size();
    const Ending whole = streamAndWait(request);
    EXPECT_FALSE(whole.error) << whole.error->description.toStdString();
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, big);

    OversizedAnswerPeer peer;
    AINetwork::Request endless;
    endless.url = peer.url();
    int pieces = 0;
    bool ended = false;
    AINetwork::StreamCallbacks callbacks;
    callbacks.onData = [&](const QByteArray&) { return ++pieces < 3; };
    callbacks.onEnd = [&](const std::optional<TransportError>&, bool) { ended = true; };
    AINetwork::stream(endless, std::move(callbacks));
    EXPECT_TRUE(peer.waitForHangUp());
    EXPECT_EQ(pieces, 3);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waitUntil([] { return AINetwork::inFlightCount() == 0; }));
}

} // namespace
