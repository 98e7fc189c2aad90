#include "AITextProcessing/AIOutput.h"
#include "AITextProcessing/ChunkStream.h"
#include "AITextProcessing/SSELineSplitter.h"

#include <gtest/gtest.h>

namespace {

TEST(AIOutput, EnvelopeTexts) {
    EXPECT_EQ(AIOutput::responseFormatBlock().size(), 180);
    EXPECT_EQ(AIOutput::withResponseFormat("P"),
              "P\n\n<response_format>\nThink silently. Put the final result, exactly as it should be used, between "
              "<output> and </output>. Anything outside those tags is discarded.\n</response_format>");
    EXPECT_EQ(AIOutput::inputEnvelope("U"), "<input>\nU\n</input>");
}

TEST(AIOutput, ExtractsTheLastQualifyingEnvelope) {
    const struct {
        const char* name;
        QString reply;
        QString expected;
    } cases[] = {
        {"own lines", "<output>\nHello\n</output>", "Hello"},
        {"last of two", "<output>a</output>\n<output>b</output>", "b"},
        {"spaces before tag", "thinking\n   <output> x </output>", "x"},
        {"text before tag", "say <output>x</output>", "say <output>x</output>"},
        {"text after closing tag", "<output>abc</output> done", "abc</output> done"},
        {"no closing tag", "<output>  open text \n", "open text"},
        {"empty envelope", "intro\n<output></output>", ""},
        {"input envelope", "<input>\nkeep me\n</input>  \n", "keep me"},
        {"input tag not at line start", "x <input>\nkeep\n</input>", "x <input>\nkeep\n</input>"},
        {"output wins over input", "<output>o</output>\n<input>i</input>", "o"},
        {"CRLF is no line break", "words\r\n<output>x</output>", "words\r\n<output>x</output>"},
        {"CRLF before closing tag", "<output>x</output>\r\nmore", "x</output>\r\nmore"},
        {"plain reply untouched", "  just text \n", "  just text \n"},
        {"closing tag qualifies later", "<output>a</output> b\nc</output>\nd", "a</output> b\nc"},
    };
    for (const auto& c : cases) EXPECT_EQ(AIOutput::extract(c.reply), c.expected) << c.name;
}

TEST(AIOutput, CountsUserPerceivedCharacters) {
    EXPECT_EQ(AIOutput::userPerceivedLength("Hello"), 5);
    EXPECT_EQ(AIOutput::userPerceivedLength("a\r\nb"), 3);
    EXPECT_EQ(AIOutput::userPerceivedLength(QString::fromUtf8("e\u0301")), 1);
    EXPECT_EQ(AIOutput::userPerceivedLength(QString::fromUtf8("\U0001F469\u200D\U0001F4BB!")), 2);
}

TEST(SSELineSplitter, SameLinesWhereverTheStreamIsCut) {
    const QByteArray stream = QByteArray("data: a\r\n\r\n: comment\rdata: {\"x\":\"\xc3\xa9\"}\n\ndata: last");
    const QList<QByteArray> expected{"data: a", "", ": comment", "data: {\"x\":\"\xc3\xa9\"}", "", "data: last"};
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        for (qsizetype cut2 = cut; cut2 <= stream.size(); cut2 += 3) {
            SSELineSplitter splitter;
            QList<QByteArray> lines;
            auto collect = [&](const QByteArray& l) {
                lines.append(l);
                return true;
            };
            splitter.feed(stream.left(cut), collect);
            splitter.feed(stream.mid(cut, cut2 - cut), collect);
            splitter.feed(stream.mid(cut2), collect);
            splitter.finish(collect);
            ASSERT_EQ(lines, expected) << "cuts at " << cut << " and " << cut2;
        }
    }
}

TEST(SSELineSplitter, ALineLongerThanTheLimitStopsItWhereverItIsCut) {
    // "12345678" fits a limit of 8 bytes; "123456789" does not, in one read or across reads.
    const struct {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> lines;
        bool overflows;
    } cases[] = {
        {"at the limit", {"12345678\nab"}, {"12345678", "ab"}, false},
        {"at the limit across reads", {"1234", "5678", "\r\n"}, {"12345678"}, false},
        {"over in one read", {"ok\n123456789\n"}, {"ok"}, true},
        {"over across reads", {"12345", "6789"}, {}, true},
        {"unfinished and over", {"123456789"}, {}, true},
        {"over, then more", {"123456789", "\nshort\n"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SSELineSplitter splitter(8);
        QList<QByteArray> lines;
        auto collect = [&](const QByteArray& l) {
            lines.append(l);
            return true;
        };
        bool going = true;
        for (const QByteArray& read : c.reads) going = splitter.feed(read, collect) && going;
        if (going) going = splitter.finish(collect);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(splitter.overflowed(), c.overflows);
        EXPECT_EQ(going, !c.overflows);
    }
}

TEST(ChunkStream, ReadsDataLines) {
    ChunkStream s;
    const QList<QByteArray> ignored{
        ": keep-alive", "event: message", "", "id: 4", "DATA: {}", " data: {}", "data: not json",
        R"(data: {"error":"plain string"})", R"(data: {"choices":"x"})", R"(data: {"choices":[{"delta":{"content":5}}]})",
        R"(data: {"choices":[]})", R"(data: {"choices":[{"delta":{"role":"assistant"}}]})"};
    for (const QByteArray& line : ignored) {
        const auto r = s.consume(line);
        ASSERT_TRUE(r) << line.constData();
        EXPECT_FALSE(*r) << line.constData();
    }
    EXPECT_EQ(s.characterCount(), 0);
    const auto nothing = std::expected<std::optional<QString>, AIProviderError>(std::nullopt);
    EXPECT_EQ(s.consume(R"(data:{"choices":[{"delta":{"content":"Hel"}},{"delta":{"content":"XX"}}]})"), nothing);
    EXPECT_EQ(s.consume(R"(data:   {"choices":[{"delta":{"content":"lo "}}]}  )"), nothing);
    EXPECT_EQ(s.characterCount(), 6);
    EXPECT_EQ(s.consume("data: [DONE]"),
              (std::expected<std::optional<QString>, AIProviderError>(std::optional<QString>("Hello"))));

    ChunkStream failing;
    const auto error = failing.consume(R"(data: {"error":{"message":"over quota"},"choices":[{"delta":{"content":"x"}}]})");
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().description(), "API error: over quota");
    ChunkStream noMessage;
    EXPECT_TRUE(noMessage.consume(R"(data: {"error":{"code":1},"choices":[{"delta":{"content":"y"}}]})"));
    EXPECT_EQ(noMessage.text(), "y");

    ChunkStream blank;
    blank.consume(R"(data: {"choices":[{"delta":{"content":"  "}}]})");
    EXPECT_EQ(blank.consume("data: [DONE]").error().kind, AIProviderError::Case::invalidResponse);

    ChunkStream unfinished;
    unfinished.consume(R"(data: {"choices":[{"delta":{"content":"text"}}]})");
    EXPECT_FALSE(unfinished.finishWithoutDone());
    unfinished.consume(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})");
    EXPECT_EQ(unfinished.finishWithoutDone(), "text");
}

TEST(AIProviderError, Descriptions) {
    using C = AIProviderError::Case;
    EXPECT_EQ(AIProviderError::networkError("x").description(), "Network error: x");
    EXPECT_EQ(AIProviderError::apiError("").description(), "API error: ");
    EXPECT_EQ(AIProviderError::of(C::noAPIKey).description(), "No API key configured.");
    EXPECT_EQ(AIProviderError::of(C::invalidResponse).description(), "Invalid response from AI provider.");
    EXPECT_EQ(AIProviderError::of(C::rateLimited).description(), "Rate limited. Please try again later.");
    EXPECT_EQ(AIProviderError::of(C::unauthorized).description(), "Invalid API key.");
}

} // namespace
