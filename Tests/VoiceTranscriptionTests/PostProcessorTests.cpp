/*
 * Checks that a post-processing pass delivers a transcript with its vocabulary corrected,
 * rewritten by the model where mode and provider allow it. A test scripts the fake server's reply
 * with answer(), sends a transcript through run(), then examines the outcome, the request the
 * server recorded or the captured log. The OpenAI-compatible provider sits between processor and
 * server, so the prompts are checked as they arrive in the request body. answer() has to come
 * before the run() that needs its reply.
 */
#include "VoiceTranscription/TranscriptPostProcessor.h"

#include "AITextProcessing/OpenAICompatibleProvider.h"

#include "Support/FakeAIServer.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Mode = TranscriptionPostProcessingMode;
using Intent = TranscriptionProcessingIntent;

QByteArray reply(const QString& content) {
    // The smallest chat-completion body used here: the text sits at choices[0].message.content.
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}})
        .toJson(QJsonDocument::Compact);
}

struct PostProcessorFixture : ::testing::Test {
    // Declared before provider, whose initializer asks the server for its base URL; members are
    // built in this order.
    FakeAIServer server;
    std::shared_ptr<AIProvider> provider =
        std::make_shared<OpenAICompatibleProvider>(AIProviderConfig{"Test", QUrl(server.baseURL() + "/v1"), "", "model-a"});
    // The tests build on this one entry: "to get hub" must come out as "to GitHub", with or
    // without the model.
    QList<VocabularyEntry> vocabulary{{"v1", "GitHub", {"get hub"}, true}};
    LogCapture log{QStringLiteral("com.quorlin.VoiceTranscription")};

    void answer(int status, const QString& content) {
        FakeAIServer::Script s;
        s.status = status;
        // With any status but 200 the content argument is ignored and an error body goes out
        // instead.
        s.pieces = {(status == 200 ? reply(content) : QByteArray("{\"error\":{\"message\":\"overloaded\"}}")).toStdString()};
        server.on("POST", "/v1/chat/completions", s);
    }
    PostProcessOutcome run(const QString& transcript, Mode mode, Intent intent = Intent::dictation, const QString& custom = {},
                           std::shared_ptr<AIProvider> with = nullptr, bool useProvider = true,
                           std::optional<RecordingContextSnapshot> snapshot = std::nullopt) {
        std::optional<PostProcessOutcome> outcome;
        // A null `with` already means the fixture's own provider, so running without a provider
        // needs the separate useProvider flag.
        TranscriptPostProcessor::process(transcript, mode, snapshot, useProvider ? (with ? with : provider) : nullptr, vocabulary,
                                         intent, custom, nullptr, [&](PostProcessOutcome o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10000));
        // After a timeout the outcome is still unset; the default one lets the test go on to its
        // own expectations.
        return outcome.value_or(PostProcessOutcome{});
    }
    // The system and user messages the provider sent, as the model reads them.
    std::pair<QString, QString> sent() const {
        // Only the latest request is read, so each row of a table test sees its own messages
        // although earlier ones stay recorded.
        const auto requests = server.requests("/v1/chat/completions");
        if (requests.isEmpty()) return {};
        const QJsonArray messages = QJsonDocument::fromJson(requests.last().body).object()["messages"].toArray();
        return {messages[0]["content"].toString(), messages[1]["content"].toString()};
    }
};

TEST_F(PostProcessorFixture, RawModeNeverCallsTheProvider) {
    answer(200, "rewritten");
    // The scripted reply differs from the expected text, so a model call would show here as well
    // as in the request list.
    EXPECT_EQ(run("pushed to get hub", Mode::raw), (PostProcessOutcome{"pushed to GitHub", std::nullopt}));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(PostProcessorFixture, ThePromptFollowsTheCustomPromptThenTheMode) {
    answer(200, "ok");
    const struct {
        const char* label;
        Mode mode;
        Intent intent;
        QString custom;
        QString systemStart;
        QString user;
    } cases[] = {
        {"light", Mode::light, Intent::dictation, "", TranscriptionPrompts::correctionSystemPrompt, "to GitHub"},
        {"improve, dictation: tags", Mode::improve, Intent::dictation, "", TranscriptionPrompts::dictationCleanupPrompt,
         "<dictation>\nto GitHub\n</dictation>"},
        {"improve, screen-aware", Mode::improve, Intent::screenAwareWriting, "", TranscriptionPrompts::screenAwareWritingPrompt,
         "to GitHub"},
        {"a custom prompt first, without tags", Mode::improve, Intent::dictation, "  Write it as a haiku.\n",
         "Write it as a haiku.\n\n" + TranscriptionPrompts::vocabularyHeader, "to GitHub"},
        {"a blank custom prompt counts as none", Mode::light, Intent::dictation, " \n ", TranscriptionPrompts::correctionSystemPrompt,
         "to GitHub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run("to get hub", c.mode, c.intent, c.custom).text, "ok");
        const auto [system, user] = sent();
        EXPECT_TRUE(system.startsWith(c.systemStart)) << system.left(120).toStdString();
        // The vocabulary list is part of the system prompt in every case, also when a custom
        // prompt replaces the built-in one.
        EXPECT_TRUE(system.contains("- GitHub (may be misheard as: get hub)"));
        EXPECT_TRUE(user.contains(c.user)) << user.toStdString();
        // "to GitHub" is also found inside a tagged message, so the check above would pass with
        // tags; their absence needs its own check.
        if (!c.user.contains("<dictation>")) {
            EXPECT_FALSE(user.contains("<dictation>"));
        }
    }
}

// The vocabulary is applied to the model's answer too: "github" in the reply becomes "GitHub". An
// answer of white space alone counts as no answer and is not reported as a failure.
TEST_F(PostProcessorFixture, TheAnswerIsTrimmedAndCorrectedAgain) {
    const struct {
        const char* label;
        QString answer;
        QString text;
    } cases[] = {
        {"surrounding blank lines", "\n\n  Pushed to github.  \n", "Pushed to GitHub."},
        {"a blank answer takes the corrected transcript", " \n\t", "to GitHub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        answer(200, c.answer);
        EXPECT_EQ(run("to get hub", Mode::light), (PostProcessOutcome{c.text, std::nullopt}));
    }
}

TEST_F(PostProcessorFixture, AFailedOrImpossiblePassReturnsTheCorrectedTranscriptWithItsFailure) {
    answer(500, "");
    const PostProcessOutcome failed = run("to get hub", Mode::improve);
    EXPECT_EQ(failed.text, "to GitHub");
    ASSERT_TRUE(failed.failure);
    EXPECT_FALSE(failed.failure->isEmpty());
    // Checked before the second run, whose missing provider has its own log line and a fixed
    // failure text.
    EXPECT_EQ(log.messages().filter("Post-processing failed, delivering raw transcript: ").size(), 1);

    const PostProcessOutcome none = run("to get hub", Mode::light, Intent::dictation, {}, nullptr, false);
    EXPECT_EQ(none, (PostProcessOutcome{"to GitHub", TranscriptPostProcessor::noProviderFailure}));
    EXPECT_EQ(log.count("Post-processing skipped: no AI provider configured"), 1);
}

TEST_F(PostProcessorFixture, AnEmptyTranscriptStillReachesTheProvider) {
    answer(200, "");
    // The empty transcript is not cut short before the request; the blank answer then falls back
    // to that same empty text.
    EXPECT_EQ(run("", Mode::light).text, "");
    EXPECT_EQ(server.requests("/v1/chat/completions").size(), 1);
}

} // namespace
