/*
 * Checks OpenAICompatibleProvider over real local connections, from the JSON it sends to the
 * result or failure it reports. A test scripts the fake server's next answer, runs a plain or
 * streamed request to its end and compares the outcome. Streamed and plain requests share the
 * endpoint but differ in how blank answers, size limits and transport errors are reported, so
 * several tests run both. The last ones cover cancelling, which acts on requests still in flight,
 * and the request log, which is written in the background and must be waited for.
 */
#include "AITextProcessing/AIRequestLog.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "HaldenCore/AI/AINetwork.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Result = std::expected<QString, AIFailure>;

class OpenAICompatibleProviderTest : public ::testing::Test {
protected:
    // The suffix lets a test vary the endpoint path; an empty key stands for a server that needs
    // none.
    OpenAICompatibleProvider provider(const QString& endpointSuffix = "/v1", const QString& key = "") {
        return OpenAICompatibleProvider(
            AIProviderConfig{"Test", QUrl(server.baseURL() + endpointSuffix), key, "model-a"});
    }
    // The answer is awaited as long as a loaded machine may need to move the largest test answers (tens of MiB).
    Result run(OpenAICompatibleProvider p, bool stream, QList<qint64>* progress = nullptr) {
        auto r = awaitResult<Result>([&](auto done) {
            // The overload with a progress callback asks for a stream, the one without it for a
            // single JSON reply.
            if (stream) p.complete("Sys", "User text", [progress](qint64 n) { if (progress) progress->append(n); }, done);
            else p.complete("Sys", "User text", done);
        }, 60000);
        EXPECT_TRUE(r.has_value()) << "no answer";
        // A missing answer becomes a transport error, so callers can inspect the result without a
        // second check after the failed expectation.
        return r.value_or(std::unexpected(AIFailure(TransportError{"no answer"})));
    }
    // Sets the answer for later requests to this path; tests call it again midway to switch to
    // another one.
    void answer(FakeAIServer::Script s) { server.on("POST", "/v1/chat/completions", std::move(s)); }
    static FakeAIServer::Script sse(std::vector<std::string> pieces, int pauseMs = 2) {
        FakeAIServer::Script s;
        s.contentType = "text/event-stream";
        s.pieces = std::move(pieces);
        s.pauseMs = pauseMs;
        return s;
    }
    static FakeAIServer::Script body(int status, const QByteArray& text, const std::string& type = "application/json") {
        FakeAIServer::Script s;
        s.status = status;
        s.contentType = type;
        s.pieces = {text.toStdString()};
        return s;
    }
    // Builds the smallest reply the provider accepts: one choice whose message has a text content.
    static QByteArray reply(const QString& content) {
        return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}})
            .toJson(QJsonDocument::Compact);
    }

    FakeAIServer server;
};

TEST_F(OpenAICompatibleProviderTest, PlainRequestShapeAndExtraction) {
    // Text before the opening tag is dropped, and the line breaks just inside the tags are
    // trimmed, which leaves "Hi".
    answer(body(200, reply("thinking\n<output>\nHi\n</output>")));
    // Trailing slashes in the endpoint must not end up in the path, or the request would miss the
    // scripted address.
    EXPECT_EQ(run(provider("/v1//"), false), "Hi");
    const auto requests = server.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    const QJsonObject sent = QJsonDocument::fromJson(requests[0].body).object();
    // The exact key set also shows that a plain request does not mention stream at all.
    EXPECT_EQ(sent.keys(), (QStringList{"messages", "model"}));
    EXPECT_EQ(sent["model"].toString(), "model-a");
    const QJsonArray messages = sent["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]["role"].toString(), "system");
    EXPECT_EQ(messages[0]["content"].toString(), "Sys" + QString("\n\n<response_format>\nThink silently. Put the final "
              "result, exactly as it should be used, between <output> and </output>. Anything outside those tags is "
              "discarded.\n</response_format>"));
    EXPECT_EQ(messages[1]["content"].toString(), "<input>\nUser text\n</input>");

    // A blank reply without tags is an empty answer here. The same blanks in a stream are a
    // failure, see StreamEndings.
    answer(body(200, reply("  ")));
    EXPECT_EQ(run(provider("/v1", "sk-1"), false), "");
    EXPECT_EQ(server.requests("/v1/chat/completions").last().header("Authorization"), "Bearer sk-1");
}

TEST_F(OpenAICompatibleProviderTest, ChatSendsTheConversationUnchanged) {
    // Without an envelope the whole reply is the answer, with the blanks around it trimmed.
    answer(body(200, reply("  no envelope here ")));
    auto p = provider();
    auto r = awaitResult<Result>([&](auto done) {
        p.completeChat("Be kind", {{"user", "hi"}, {"assistant", "hello"}, {"user", "bye"}}, done);
    });
    EXPECT_EQ(r, Result("no envelope here"));
    const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
    EXPECT_FALSE(sent.contains("stream"));
    const QJsonArray m = sent["messages"].toArray();
    // The system prompt comes first, followed by the three turns in their order, so index 2 is the
    // assistant's.
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0]["content"].toString(), "Be kind");
    EXPECT_EQ(m[2]["role"].toString(), "assistant");
}

TEST_F(OpenAICompatibleProviderTest, StreamsDeltasWithProgress) {
    // The [DONE] marker ends the answer, so the delta after it changes neither the text nor the
    // progress.
    answer(sse({FakeAIServer::deltaEvent("Hel"), FakeAIServer::deltaEvent("lo"), "data: [DONE]\n\n",
                FakeAIServer::deltaEvent("ignored")}));
    QList<qint64> progress;
    EXPECT_EQ(run(provider(), true, &progress), "Hello");
    EXPECT_EQ(progress, (QList<qint64>{3, 5}));
    EXPECT_TRUE(QJsonDocument::fromJson(server.requests().last().body).object()["stream"].toBool());
}

TEST_F(OpenAICompatibleProviderTest, StreamSplitAnywhereWithCRLFCommentsAndJunk) {
    // The stream mixes line endings, has a data field without a space after the colon and holds
    // one line that is not JSON. No [DONE] follows; the finish reason alone completes the answer.
    std::string whole = ": keep-alive\r\n\r\nevent: message\r\n" + FakeAIServer::deltaEvent("h\xc3\xa9") +
                        "data: not json\r\n\r\n" +
                        "data:{\"choices\":[{\"delta\":{\"content\":\"llo\"}}]}\r\n\r\n" +
                        "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\r\n\r\n";
    // A step of 1 sends single bytes, which splits the two-byte é as well as the CRLF pairs. The
    // provider must therefore join bytes before it decodes text or looks for line ends.
    for (size_t step : {size_t(1), size_t(2), size_t(7), size_t(64)}) {
        std::vector<std::string> pieces;
        for (size_t i = 0; i < whole.size(); i += step) pieces.push_back(whole.substr(i, step));
        answer(sse(pieces, 1));
        QList<qint64> progress;
        EXPECT_EQ(run(provider(), true, &progress), Result(QString::fromUtf8("h\xc3\xa9llo"))) << step;
        // Progress counts characters, not bytes: "hé" is 2 although it takes 3 bytes, and "llo"
        // makes it 5. The reports must be the same however the stream is cut.
        EXPECT_EQ(progress, (QList<qint64>{2, 5})) << step;
    }
}

TEST_F(OpenAICompatibleProviderTest, StreamEndings) {
    // Text alone does not make a valid answer: the stream needs an end marker and something other
    // than blanks. An error chunk discards the text before it. A JSON body sent to a streamed
    // request is read like a plain reply, and an error status wins over the event-stream type.
    const struct {
        const char* name;
        FakeAIServer::Script script;
        QString expected; // the answer, or the failure's description
        bool fails;
    } cases[] = {
        {"no [DONE], no finish reason", sse({FakeAIServer::deltaEvent("text")}), "Invalid response from AI provider.", true},
        {"[DONE] after blanks", sse({FakeAIServer::deltaEvent("  "), "data: [DONE]\n\n"}),
         "Invalid response from AI provider.", true},
        {"error chunk", sse({FakeAIServer::deltaEvent("a"), "data: {\"error\":{\"message\":\"quota\"}}\n\n"}),
         "API error: quota", true},
        {"last line without terminator", sse({FakeAIServer::deltaEvent("ok"), "data: [DONE]"}), "ok", false},
        {"JSON answer to a stream", body(200, reply("<output>plain</output>")), "plain", false},
        {"event stream with 500", [] { auto s = sse({"data: x\n\n"}); s.status = 500; return s; }(), "API error: HTTP 500: ", true},
        {"event stream with 401", [] { auto s = sse({"data: x\n\n"}); s.status = 401; return s; }(), "Invalid API key.", true},
    };
    for (const auto& c : cases) {
        answer(c.script);
        QList<qint64> progress;
        const Result r = run(provider(), true, &progress);
        if (c.fails) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(describe(r.error()), c.expected) << c.name;
        } else {
            EXPECT_EQ(r, Result(c.expected)) << c.name;
        }
    }
}

TEST_F(OpenAICompatibleProviderTest, StatusErrors) {
    // The page is 6 + 5000 + 7 = 5013 bytes long, and the error text keeps the first 2000 of them.
    const QByteArray html = "<html>" + QByteArray(5000, 'x') + "</html>";
    // Statuses 401 and 429 have fixed texts; others quote the body, or say "Unknown error" if it
    // is not valid UTF-8. With status 200 the whole reply must have the right shape: a second
    // choice whose content is a number spoils a good first one.
    const struct {
        int status;
        QByteArray body;
        QString expected;
    } cases[] = {
        {401, "{}", "Invalid API key."},
        {429, "{}", "Rate limited. Please try again later."},
        {403, R"({"error":{"message":"m"}})", R"(API error: HTTP 403: {"error":{"message":"m"}})"},
        {500, QByteArray("\xff\xfe", 2), "API error: HTTP 500: Unknown error"},
        {502, html, "API error: HTTP 502: " + QString::fromLatin1(html.left(2000))},
        {200, R"({"choices":[{"message":{"content":null}}]})", "Invalid response from AI provider."},
        {200, R"({"choices":[]})", "Invalid response from AI provider."},
        {200, R"({"choices":[{"message":{"content":"a"}},{"message":{"content":3}}]})", "Invalid response from AI provider."},
        {200, "not json", "Invalid response from AI provider."},
    };
    for (const auto& c : cases) {
        answer(body(c.status, c.body, c.status == 502 ? "text/html" : "application/json"));
        const Result r = run(provider(), false);
        ASSERT_FALSE(r) << c.status;
        EXPECT_EQ(describe(r.error()), c.expected) << c.status;
    }
}

TEST_F(OpenAICompatibleProviderTest, TransportFailures) {
    // Nobody listens: a network error before any answer.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. It has to be read before close(), after which the
    // server no longer reports it, and connecting to it is then refused.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    OpenAICompatibleProvider refused(AIProviderConfig{"x", QUrl(QString("http://127.0.0.1:%1/v1").arg(port)), "", "m"});
    const Result r1 = run(refused, true);
    ASSERT_FALSE(r1);
    EXPECT_TRUE(describe(r1.error()).startsWith("Network error: ")) << describe(r1.error()).toStdString();

    // Cut after some text: the transport error is passed on unchanged.
    auto cut = sse({FakeAIServer::deltaEvent("par"), FakeAIServer::deltaEvent("tial")});
    cut.cutOff = true;
    answer(cut);
    QList<qint64> progress;
    const Result r2 = run(provider(), true, &progress);
    ASSERT_FALSE(r2);
    EXPECT_TRUE(std::holds_alternative<TransportError>(r2.error())) << describe(r2.error()).toStdString();
    // Progress already reported stays reported: "par" is 3 and "tial" makes 7. The partial text is
    // still not returned as an answer.
    EXPECT_EQ(progress, (QList<qint64>{3, 7}));

    // A stall past the idle time-out.
    auto stall = sse({FakeAIServer::deltaEvent("a")});
    // The pause of 1500 ms is well over the idle limit of 200 ms set below, so the limit ends the
    // request and not the server.
    stall.stallMs = 1500;
    answer(stall);
    auto idle = provider();
    idle.idleTimeoutOverrideMs = 200;
    const Result r3 = run(idle, true);
    ASSERT_FALSE(r3);
    EXPECT_EQ(describe(r3.error()), "The request timed out.");

    // Keep-alive comments forever: the request ends in all.
    FakeAIServer::Script chatter = sse(std::vector<std::string>(200, ": ping\n\n"), 20);
    answer(chatter);
    auto bounded = provider();
    bounded.overallTimeoutOverrideMs = 300;
    const Result r4 = run(bounded, true);
    ASSERT_FALSE(r4);
    EXPECT_EQ(describe(r4.error()), "Network error: The request timed out.");
}

// Answers past the limits end the exchange with a clear error instead of filling memory; the server's writes
// then fail, so an endless answer is not read to its end.
TEST_F(OpenAICompatibleProviderTest, OversizedAnswersEndWithAClearError) {
    const std::string mib(1 << 20, 'a');
    const std::string commentLine = ": " + std::string((1 << 20) - 3, 'c') + "\n"; // just within a line
    // An optional first piece goes in front of the copies; "data: " turns the run of letters into
    // one field that never ends.
    auto repeated = [](const std::string& piece, int count, std::string first = {}) {
        std::vector<std::string> pieces(count, piece);
        if (!first.empty()) pieces.insert(pieces.begin(), first);
        return pieces;
    };
    // With a parameter the peer sends its bodies uncompressed, as a misbehaving server would.
    auto withStatus = [](FakeAIServer::Script s, int status) {
        s.status = status;
        s.contentType = "application/json; charset=utf-8";
        return s;
    };
    const QString line = "A line of the answer is larger than 1 MiB.";
    const QString body8 = "The answer is larger than 8 MiB.", answer16 = "The answer is larger than 16 MiB.";
    // Which limit applies depends on the content type and not on what was asked for. A JSON body
    // is held to 8 MiB even if the request wanted a stream, while an event stream may reach 16 MiB
    // as long as its lines stay short enough.
    const struct {
        const char* name;
        FakeAIServer::Script script;
        bool stream;
        QString expected;
    } cases[] = {
        {"event-stream line that never ends", sse(repeated(mib, 64, "data: "), 1), true, line},
        {"event stream past the answer limit", sse(repeated(commentLine, 64), 1), true, answer16},
        {"JSON reply to a streamed request", withStatus(sse(repeated(mib, 64), 1), 200), true, body8},
        {"error body of a streamed request", withStatus(sse(repeated(mib, 64), 1), 500), true, body8},
        // A request without a stream reports every transport failure as a network error.
        {"plain reply", withStatus(sse(repeated(mib, 64), 1), 200), false, "Network error: " + body8},
        {"plain error body", withStatus(sse(repeated(mib, 64), 1), 502), false, "Network error: " + body8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.script);
        const Result r = run(provider(), c.stream);
        ASSERT_FALSE(r);
        EXPECT_EQ(describe(r.error()), c.expected);
        // The exchange is ended on the client's side, but it must not look like a cancel by the
        // user, or the error could go unseen.
        EXPECT_FALSE(isCancellation(r.error()));
    }

    // Within the limits: a delta line of almost 1 MiB and many lines beyond 8 MiB in all are an answer.
    const QString big(1000 * 1000, QLatin1Char('x'));
    std::vector<std::string> pieces = repeated(commentLine, 12, FakeAIServer::deltaEvent(big));
    pieces.push_back("data: [DONE]\n\n");
    answer(sse(pieces, 1));
    const Result ok = run(provider(), true);
    ASSERT_TRUE(ok) << describe(ok.error()).toStdString();
    EXPECT_EQ(ok->size(), big.size());
}

// The key stays with the endpoint's origin: a redirect elsewhere is not followed, one within it is.
TEST_F(OpenAICompatibleProviderTest, RedirectsToAnotherOriginAreNotFollowedWithTheKey) {
    FakeAIServer elsewhere;
    // The other server would give a valid answer, so a redirect that was followed would show up as
    // a success and as a recorded request.
    elsewhere.on("POST", "/v1/chat/completions", body(200, reply("stolen")));
    auto redirect = [](const QString& to) {
        FakeAIServer::Script s = FakeAIServer::Script::statusOnly(307);
        s.headers.insert("Location", to.toUtf8());
        return s;
    };
    answer(redirect(elsewhere.baseURL() + "/v1/chat/completions"));
    for (bool stream : {false, true}) {
        const Result r = run(provider("/v1", "sk-secret"), stream);
        EXPECT_FALSE(r) << stream;
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // The second target is another path on the same server. Status 307 repeats the POST there, and
    // the key must go along.
    server.on("POST", "/v2/chat/completions", body(200, reply("<output>moved</output>")));
    answer(redirect(server.baseURL() + "/v2/chat/completions"));
    EXPECT_EQ(run(provider("/v1", "sk-secret"), false), Result("moved"));
    // If no request arrived, value(0) gives an empty record, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(server.requests("/v2/chat/completions").value(0).header("Authorization"), "Bearer sk-secret");
}

TEST_F(OpenAICompatibleProviderTest, CancellationAndAbortAll) {
    // The script runs for about 100 * 20 = 2000 ms, which leaves time to stop it halfway.
    FakeAIServer::Script slow = sse(std::vector<std::string>(100, FakeAIServer::deltaEvent("x")), 20);
    answer(slow);
    auto p = provider();
    std::optional<Result> first, second;
    QList<qint64> progress;
    AIRequest request = p.complete("s", "u", [&](qint64 n) { progress.append(n); }, [&](Result r) { first = r; });
    // Waiting for the first progress makes sure that the cancel hits a stream that is already
    // delivering text.
    ASSERT_TRUE(waitUntil([&] { return !progress.isEmpty(); }));
    request->cancel();
    // The result is checked without waiting, so cancel() must call the completion before it
    // returns.
    ASSERT_TRUE(first && !*first);
    EXPECT_TRUE(isCancellation(first->error()));
    const qsizetype seen = progress.size();
    QTest::qWait(100);
    EXPECT_EQ(progress.size(), seen); // nothing after the cancel

    // The returned handle is not kept, and the request must still be in flight afterwards.
    // abortAll() reaches it without the handle.
    p.complete("s", "u", [](qint64) {}, [&](Result r) { second = r; });
    ASSERT_TRUE(waitUntil([&] { return AINetwork::inFlightCount() == 1; }));
    AINetwork::abortAll();
    // As with cancel(), the completion has run and the count is back to zero by the time
    // abortAll() returns.
    ASSERT_TRUE(second && !*second);
    EXPECT_TRUE(isCancellation(second->error()));
    EXPECT_EQ(AINetwork::inFlightCount(), 0);
}

TEST_F(OpenAICompatibleProviderTest, InvalidEndpoint) {
    // An empty URL is turned into a failure through the usual completion, with the prefix of a
    // network error.
    OpenAICompatibleProvider p(AIProviderConfig{"x", QUrl(), "", "m"});
    const Result r = run(p, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "Network error: Invalid endpoint URL.");
}

TEST_F(OpenAICompatibleProviderTest, SuccessfulCompletionsAreLoggedWhenEnabled) {
    // The log goes to a temporary folder. Of the three calls below, just the first leaves an
    // entry: chats and failed requests are not logged.
    TemporaryAppFolder folder;
    AIRequestLog::setEnabled(true);
    answer(body(200, reply("<output>out</output>")));
    EXPECT_EQ(run(provider(), false), "out");
    auto p = provider();
    awaitResult<Result>([&](auto done) { p.completeChat("chat", {{"user", "x"}}, done); });
    answer(body(500, "{}"));
    run(provider(), false);
    // Switched off before the checks, because a failing ASSERT leaves the test at once and logging
    // would stay on for later tests.
    AIRequestLog::setEnabled(false);
    // Entries are written in the background; reading the file without this wait could miss the
    // last one.
    AIRequestLog::waitForPendingWrites();
    const QList<QByteArray> lines = readFileBytes(AIRequestLog::defaultFileURL()).split('\n');
    // One entry ends with a newline, so splitting gives the entry and an empty rest.
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject entry = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(entry["model"].toString(), "model-a");
    // The log holds the prompt and input as the caller gave them, without the response format or
    // input tags added for sending. The response is kept raw, next to the extracted output.
    EXPECT_EQ(entry["systemPrompt"].toString(), "Sys");
    EXPECT_EQ(entry["input"].toString(), "User text");
    EXPECT_EQ(entry["response"].toString(), "<output>out</output>");
    EXPECT_EQ(entry["output"].toString(), "out");
    EXPECT_TRUE(lines[1].isEmpty());
}

} // namespace
