/*
 * Checks the client of the voice engine against a fake engine that records the requests it gets
 * and sends scripted replies. The two meet through the discovery file, from which the client takes
 * the port and the token. Client calls answer later through a callback, so the fixture's helpers
 * wait for the answer and hand it back as a value. The tests begin with finding the engine and
 * with errors, go on to the exact request bodies, and then cover polling, time-outs, the answer
 * limit and the reading of lists.
 */
#include "OndelTestSupport.h"

#include "Support/FakeOndelEngine.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using Kind = OndelClientError::Kind;
using Reply = FakeOndelEngine::Reply;

struct ClientFixture : ::testing::Test {
    FakeOndelEngine engine;
    // Built from the engine's discovery file, so the engine has to be declared first. It is also
    // destroyed after the client, which never outlives the engine it talks to.
    OndelClient client{engine.discoveryFile()};

    OndelResult<QJsonObject> control(const QJsonObject& command, std::optional<QString> expecting = std::nullopt) {
        return awaitResult<QJsonObject>([&](auto done) { client.control(command, expecting, 15, done); });
    }
    OndelResult<void> plain(const std::function<void(OndelClient::Done<void>)>& call) { return awaitResult<void>(call); }
    // The optional tells "no answer yet" from the answer false. If the wait runs out, the
    // expectation fails and the method gives false.
    bool running() {
        std::optional<bool> answer;
        client.isRunning([&](bool up) { answer = up; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }
    // An empty object when the engine has recorded nothing, so that a comparison fails instead of
    // reading from an empty list.
    QJsonObject lastCommand() const { return engine.commands().isEmpty() ? QJsonObject() : engine.commands().last(); }
};

// A port on which nothing listens: bound once, then released.
int closedPort() {
    // Port 0 lets the system pick a free port. Its number has to be read before close, since a
    // server that isn't listening reports 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

TEST_F(ClientFixture, AnUnusableDiscoveryFileMeansTheEngineIsNotRunning) {
    // All rows must end in the same error. In the last one the file is well formed and the
    // connection fails instead, which also counts as "not running" and not as a transport error.
    const struct {
        const char* label;
        std::optional<QByteArray> file; // none: no file at all
    } cases[] = {
        {"no file", std::nullopt},
        {"port as text", QByteArray(R"({"port":"8080","token":"t"})")},
        {"no token", QByteArray(R"({"port":8080})")},
        {"token not text", QByteArray(R"({"port":8080,"token":7})")},
        {"fractional port", QByteArray(R"({"port":80.5,"token":"t"})")},
        {"not JSON", QByteArray("port=8080")},
        {"an array", QByteArray("[8080]")},
        {"nothing listening", QStringLiteral(R"({"port":%1,"token":"t"})").arg(closedPort()).toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the row without bytes takes the file away, the others overwrite it.
        if (c.file) engine.writeDiscoveryText(*c.file);
        else engine.removeDiscovery();
        const auto result = awaitResult<OndelStatus>([&](auto done) { client.status(done); });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), OndelClientError::notRunning());
        EXPECT_EQ(result.error().description(), "The voice engine isn't running. Check Voice Transcription settings.");
        // The health check depends on the same file and turns the same failures into a plain
        // false.
        EXPECT_FALSE(running());
    }
    // Counted after all rows, for the status calls and the health checks together.
    EXPECT_EQ(engine.server().requestCount(), 0) << "no unusable file leads to an exchange";
}

TEST_F(ClientFixture, EveryRequestReadsTheDiscoveryFileAgainAndCarriesTheToken) {
    // This health check goes to the first engine and leaves the request that the last two
    // expectations look at.
    ASSERT_TRUE(running());
    FakeOndelEngine restarted(engine.folder()); // another port and token in the same file
    ASSERT_TRUE(plain([&](auto done) { client.pasteLast(done); }).has_value());
    // The client object is the same as before, so the paste can reach the second engine only if
    // port and token were read again for this request. The first engine must have seen no command.
    ASSERT_EQ(restarted.commands().size(), 1);
    EXPECT_TRUE(engine.commands().isEmpty());
    const auto requests = restarted.server().requests("/control");
    EXPECT_EQ(requests.last().authorization, "Bearer " + restarted.token());
    EXPECT_EQ(requests.last().contentType, "application/json");
    EXPECT_EQ(engine.healthRequests().last().authorization, "Bearer " + engine.token()) << "the health check too";
    EXPECT_EQ(engine.healthRequests().last().method, "GET");
}

TEST_F(ClientFixture, TheHealthCheckIsTrueOnlyForStatus200) {
    // 204 is a success in HTTP and 401 shows that something is listening, yet neither counts as
    // up.
    const struct {
        int status;
        bool up;
    } cases[] = {{200, true}, {204, false}, {503, false}, {401, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        engine.scriptHealth({Reply{c.status, {}}});
        EXPECT_EQ(running(), c.up);
    }
}

TEST_F(ClientFixture, RepliesBecomeTypedErrors) {
    // The HTTP status is judged before the body, so a 503 is an error even with "status":"ok"
    // inside. In a refusal, code and message are read separately: a code that is absent or not
    // text becomes "failed", and a message that is absent or not text becomes a sentence naming
    // the code. "no-speech" has an error of its own, and the engine's message "Silence" is
    // dropped. A body without a text status is unreadable, whatever else it holds.
    const struct {
        const char* label;
        Reply reply;
        OndelClientError error;
        const char* description;
    } cases[] = {
        {"HTTP 503", FakeOndelEngine::raw(503, R"({"status":"ok"})"), OndelClientError::httpStatus(503),
         "The voice engine answered with HTTP 503"},
        {"bare error", FakeOndelEngine::raw(200, R"({"status":"error"})"),
         OndelClientError::refused("failed", "Ondel refused the request (failed)"), "Ondel refused the request (failed)"},
        {"no speech", FakeOndelEngine::raw(200, R"({"status":"error","code":"no-speech","message":"Silence"})"),
         OndelClientError::noSpeech(), "No speech heard"},
        {"numeric code", FakeOndelEngine::raw(200, R"({"status":"error","code":42,"message":"Busy now"})"),
         OndelClientError::refused("failed", "Busy now"), "Busy now"},
        {"code and message", FakeOndelEngine::raw(200, R"({"status":"error","code":"busy","message":"Recording already"})"),
         OndelClientError::refused("busy", "Recording already"), "Recording already"},
        {"code without message", FakeOndelEngine::raw(200, R"({"status":"error","code":"busy","message":3})"),
         OndelClientError::refused("busy", "Ondel refused the request (busy)"), "Ondel refused the request (busy)"},
        {"array body", FakeOndelEngine::raw(200, R"([{"status":"ok"}])"), OndelClientError::unexpectedResponse(),
         "The voice engine sent an unreadable reply"},
        {"not JSON", FakeOndelEngine::raw(200, "ok"), OndelClientError::unexpectedResponse(),
         "The voice engine sent an unreadable reply"},
        {"no status", FakeOndelEngine::raw(200, R"({"text":"hi"})"), OndelClientError::unexpectedResponse(),
         "The voice engine sent an unreadable reply"},
        {"status not text", FakeOndelEngine::raw(200, R"({"status":1})"), OndelClientError::unexpectedResponse(),
         "The voice engine sent an unreadable reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine.script(QStringLiteral("meeting-stop"), {c.reply});
        const auto result = plain([&](auto done) { client.meetingStop(done); });
        ASSERT_FALSE(result.has_value());
        // Error and description are compared separately, as the description is the sentence made
        // from the error's parts.
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.error().description(), QString::fromUtf8(c.description));
    }
}

TEST_F(ClientFixture, AnExpectedStatusMustMatchWhileOtherCommandsTakeAnyStatusButError) {
    // The reply is a success and even holds a settings list, but "ok" isn't the status this
    // command expects.
    engine.answer(QStringLiteral("settings-get"), {{"status", "ok"}, {"settings", QJsonArray()}});
    const auto settings = awaitResult<QList<OndelSetting>>([&](auto done) { client.settings(done); });
    ASSERT_FALSE(settings.has_value());
    EXPECT_EQ(settings.error(), OndelClientError::unexpectedResponse());

    // Setting a value accepts a status it doesn't know. The status still has to be there: the
    // reply below with only "answer" fails.
    engine.answer(QStringLiteral("settings-set"), {{"status", "whatever"}});
    EXPECT_TRUE(plain([&](auto done) { client.setSetting("k", OndelSettingValue::boolean(true), done); }).has_value());
    engine.answer(QStringLiteral("settings-set"), {{"answer", "ok"}});
    const auto noStatus = plain([&](auto done) { client.setSetting("k", OndelSettingValue::boolean(true), done); });
    ASSERT_FALSE(noStatus.has_value());
    EXPECT_EQ(noStatus.error(), OndelClientError::unexpectedResponse());
}

TEST_F(ClientFixture, CommandsSendTheirExactBodies) {
    // QJsonObject keeps its keys sorted, so the bodies can be compared byte by byte with the keys
    // in alphabetical order. Optional values that aren't given leave their key out, as does a raw
    // of false, while an empty "sounds_like" is still sent as a list. A hold of 0.7509 s is 750.9
    // ms and is cut to 750, not rounded to 751. A setting's number travels as text, 0.75 as
    // "0.75".
    const struct {
        const char* label;
        std::function<void(OndelClient&, OndelClient::Done<void>)> call;
        const char* body;
    } cases[] = {
        {"plain start", [](OndelClient& c, auto d) { c.startDictation(false, std::nullopt, std::nullopt, d); },
         R"({"action":"start","command":"dictation","version":4})"},
        {"raw start with model and language", [](OndelClient& c, auto d) { c.startDictation(true, "large", "de", d); },
         R"({"action":"start","command":"dictation","language":"de","model":"large","raw":true,"version":4})"},
        {"cancel", [](OndelClient& c, auto d) { c.cancelDictation(d); }, R"({"action":"cancel","command":"dictation","version":4})"},
        {"hold of 0.7509 s", [](OndelClient& c, auto d) { c.holdHUD(0.7509, d); },
         R"({"action":"hold","command":"dictation-hud","timeout_ms":750,"version":4})"},
        {"hold of 75 s", [](OndelClient& c, auto d) { c.holdHUD(75, d); },
         R"({"action":"hold","command":"dictation-hud","timeout_ms":75000,"version":4})"},
        {"release failed", [](OndelClient& c, auto d) { c.releaseHUD(HUDOutcome::failed, d); },
         R"({"action":"failed","command":"dictation-hud","version":4})"},
        {"setting", [](OndelClient& c, auto d) { c.setSetting("sound_effect_volume", OndelSettingValue::fromNumber(0.75), d); },
         R"({"command":"settings-set","key":"sound_effect_volume","value":"0.75","version":4})"},
        {"vocabulary add", [](OndelClient& c, auto d) { c.addVocabulary("GitHub", {"get hub"}, d); },
         R"({"command":"vocabulary-add","sounds_like":["get hub"],"term":"GitHub","version":4})"},
        {"vocabulary add, no forms", [](OndelClient& c, auto d) { c.addVocabulary("Qt", {}, d); },
         R"({"command":"vocabulary-add","sounds_like":[],"term":"Qt","version":4})"},
        {"vocabulary remove", [](OndelClient& c, auto d) { c.removeVocabulary("Qt", d); },
         R"({"command":"vocabulary-remove","term":"Qt","version":4})"},
        {"meeting without title", [](OndelClient& c, auto d) { c.meetingRecord(std::nullopt, d); },
         R"({"command":"meeting-record","version":4})"},
        {"meeting with title", [](OndelClient& c, auto d) { c.meetingRecord("Standup", d); },
         R"({"command":"meeting-record","title":"Standup","version":4})"},
        {"annotate toggle", [](OndelClient& c, auto d) { c.annotateToggle(d); },
         R"({"action":"toggle","command":"pennet-capture","version":4})"},
        {"install", [](OndelClient& c, auto d) { c.installModel("base", std::nullopt, d); },
         R"({"command":"model-install","model":"base","version":4})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Forgets the requests of the row before, so that the size check below can't pass on an
        // old one.
        engine.clear();
        ASSERT_TRUE(plain([&](auto done) { c.call(client, done); }).has_value());
        ASSERT_EQ(engine.server().requests("/control").size() > 0, true);
        EXPECT_EQ(engine.server().requests("/control").last().body, QByteArray(c.body));
    }
}

TEST_F(ClientFixture, ControlReplacesAnyVersionTheCallerPut) {
    // The client writes the version itself, so the caller's 9 leaves as 4.
    ASSERT_TRUE(control({{"command", "status"}, {"version", 9}}).has_value());
    EXPECT_EQ(lastCommand().value("version").toInt(), 4);
}

TEST_F(ClientFixture, StoppingReadsTheTranscriptWithItsLongTimeOut) {
    // The fake engine tells dictation commands apart by their action, so replies are keyed by both
    // words.
    engine.answer(QStringLiteral("dictation stop"), {{"status", "transcript"}, {"text", "hello world"}});
    EXPECT_EQ(awaitResult<QString>([&](auto done) { client.stopDictation(done); }).value(), "hello world");
    EXPECT_EQ(compactJson(lastCommand()), R"({"action":"stop","command":"dictation","print":true,"version":4})");

    // A transcript without text is an empty string and not an error. The next reply has text but
    // the status "ok", and is refused: the status decides, not the text.
    engine.answer(QStringLiteral("dictation stop"), {{"status", "transcript"}});
    EXPECT_EQ(awaitResult<QString>([&](auto done) { client.stopDictation(done); }).value(), "");
    engine.answer(QStringLiteral("dictation stop"), {{"status", "ok"}, {"text", "hi"}});
    EXPECT_EQ(awaitResult<QString>([&](auto done) { client.stopDictation(done); }).error(), OndelClientError::unexpectedResponse());
}

TEST_F(ClientFixture, CancellingWithNothingRecordingIsASuccess) {
    // "not-recording" means that the state asked for already holds, so the client turns this
    // refusal into a success. The code "busy" below shows that other refusals still reach the
    // caller.
    engine.refuse(QStringLiteral("dictation cancel"), QStringLiteral("not-recording"), QStringLiteral("Not recording"));
    EXPECT_TRUE(plain([&](auto done) { client.cancelDictation(done); }).has_value());
    engine.refuse(QStringLiteral("dictation cancel"), QStringLiteral("busy"), QStringLiteral("Busy"));
    EXPECT_EQ(plain([&](auto done) { client.cancelDictation(done); }).error(), OndelClientError::refused("busy", "Busy"));
}

TEST_F(ClientFixture, SwitchingModelsWaitsUntilTheStatusNamesTheModelWithoutPreparing) {
    // The switch is complete once the status names the wanted model and has no "preparing" entry.
    // The ready reply says "fr" although the test asks for "de", so the language isn't part of the
    // condition.
    const QJsonObject preparing{{"status", "status"}, {"model", QJsonObject{{"id", "large"}, {"preparing", "downloading"}}}};
    const QJsonObject ready{{"status", "status"}, {"model", QJsonObject{{"id", "large"}, {"language", "fr"}}}};
    const QJsonObject other{{"status", "status"}, {"model", QJsonObject{{"id", "small"}}}};
    const struct {
        const char* label;
        QList<Reply> statuses;
        double timeout;
        std::optional<OndelClientError> error;
        // -1 means that the number of reads depends on timing. Such a row checks the elapsed time
        // instead.
        int statusReads;
    } cases[] = {
        {"preparing, then done", {FakeOndelEngine::json(preparing), FakeOndelEngine::json(preparing), FakeOndelEngine::json(ready)},
         10, std::nullopt, 3},
        {"another language counts as done", {FakeOndelEngine::json(ready)}, 10, std::nullopt, 1},
        {"never there", {FakeOndelEngine::json(other)}, 0.3, OndelClientError::modelNotReady(), -1},
        {"zero time-out reads once", {FakeOndelEngine::json(preparing)}, 0, OndelClientError::modelNotReady(), 1},
        {"a failing status ends it", {FakeOndelEngine::raw(500, "")}, 10, OndelClientError::httpStatus(500), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine.clear();
        engine.script(QStringLiteral("status"), c.statuses);
        QElapsedTimer clock;
        clock.start();
        // Time-out and polling interval are in seconds. The status is read before the time-out is
        // judged, which is why a time-out of 0 still makes one read.
        const auto result = plain([&](auto done) { client.useModel("large", "de", c.timeout, 0.02, done); });
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error);
        } else {
            EXPECT_TRUE(result.has_value());
        }
        const QStringList names = engine.commandNames();
        ASSERT_FALSE(names.isEmpty());
        // The switch has to be asked for before the first status read, or a poll could judge the
        // state from before the request.
        EXPECT_EQ(names.first(), "model-use");
        EXPECT_EQ(compactJson(engine.commands().first()), R"({"command":"model-use","language":"de","model":"large","version":4})");
        if (c.statusReads >= 0) {
            EXPECT_EQ(names.count("status"), c.statusReads);
        } else {
            // The row that never becomes ready has a time-out of 0.3 s, so giving up before 300 ms
            // would be too early.
            EXPECT_GE(clock.elapsed(), 300);
        }
    }
    EXPECT_EQ(OndelClientError::modelNotReady().description(), "The voice engine didn't finish switching models in time");
}

TEST_F(ClientFixture, ARefusedModelSwitchEndsBeforeAnyStatus) {
    engine.refuse(QStringLiteral("model-use"), QStringLiteral("model-not-installed"), QStringLiteral("Not installed"));
    const auto result = plain([&](auto done) { client.useModel("large", std::nullopt, 5, 0.02, done); });
    EXPECT_EQ(result.error(), OndelClientError::refused("model-not-installed", "Not installed"));
    // The refusal is final: with a time-out of 5 s left, not one status is read.
    EXPECT_EQ(engine.commandNames(), QStringList{"model-use"});
}

TEST_F(ClientFixture, APollWhoseContextEndsStopsWithoutAnAnswer) {
    engine.answer(QStringLiteral("status"), {{"status", "status"}, {"model", QJsonObject{{"id", "small"}}}});
    // Held by a pointer so that the test can end the context while the poll is running.
    auto context = std::make_unique<QObject>();
    bool answered = false;
    // The time-out of 30 s is far longer than the test runs, so it can't be what stops the poll.
    client.useModel("large", std::nullopt, 30, 0.05, [&](OndelResult<void>) { answered = true; }, context.get());
    // Two reads show that the poll is repeating before its context is taken away.
    ASSERT_TRUE(waitUntil([&] { return engine.commandNames().count("status") >= 2; }));
    context.reset();
    const int reads = int(engine.commandNames().count("status"));
    // The condition never holds, so this only lets events run for 300 ms, time for about six more
    // reads at 0.05 s apart.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(answered);
    // One more read is allowed, as a request may already be on its way when the context ends.
    EXPECT_LE(engine.commandNames().count("status"), reads + 1);
}

TEST_F(ClientFixture, AStalledReplyEndsAsATransportErrorAtTheTimeOut) {
    // The client gives up after 0.3 s while the reply is held back for 3000 ms. The bound of 2500
    // ms below lies between the two, so a pass can't come from waiting for the reply.
    client.timeouts.command = 0.3;
    engine.script(QStringLiteral("paste-last"), {FakeOndelEngine::json({{"status", "ok"}}, 3000)});
    QElapsedTimer clock;
    clock.start();
    const auto result = plain([&](auto done) { client.pasteLast(done); });
    ASSERT_FALSE(result.has_value());
    // Only the kind is fixed. The description may vary, but it must not be empty.
    EXPECT_EQ(result.error().kind, Kind::transport);
    EXPECT_FALSE(result.error().description().isEmpty());
    EXPECT_LT(clock.elapsed(), 2500);
}

// An endless reply (a transcript, a list) ends the request at the answer limit with a clear transport error,
// 8 MiB unless the client is given another.
TEST_F(ClientFixture, AnEndlessReplyEndsAtTheAnswerLimit) {
    const Reply endless{200, {}, "application/json; charset=utf-8", 0, {}, true};
    engine.script(QStringLiteral("dictation stop"), {endless});
    const auto transcript = awaitResult<QString>([&](auto done) { client.stopDictation(done); });
    ASSERT_FALSE(transcript.has_value());
    // Reading without a limit would never finish here, so an answer at all shows that the client
    // broke the request off. The message names the limit in force.
    EXPECT_EQ(transcript.error(), OndelClientError::transport("The answer is larger than 8 MiB."));

    // The limit can be changed on a client already in use and holds for its next request. 64 *
    // 1024 bytes are reported in KiB, where the default above is reported in MiB.
    client.maxAnswerBytes = 64 * 1024;
    engine.script(QStringLiteral("paste-last"), {endless});
    const auto pasted = plain([&](auto done) { client.pasteLast(done); });
    ASSERT_FALSE(pasted.has_value());
    EXPECT_EQ(pasted.error().description(), "The answer is larger than 64 KiB.");
}

TEST_F(ClientFixture, AnswersNeverArriveInsideTheCall) {
    // Without the file the failure is known at once, with no network involved, which makes this
    // the case most likely to answer too early.
    engine.removeDiscovery();
    bool answered = false;
    client.pasteLast([&](OndelResult<void>) { answered = true; });
    // Has to stand before waitUntil, which lets events run and so lets the answer arrive. Callers
    // can rely on the callback not running before the call has returned.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST_F(ClientFixture, ListRepliesAreReadIntoRecords) {
    engine.answer(QStringLiteral("model-list"),
                  {{"status", "models"}, {"models", QJsonArray{QJsonObject{{"id", "base"}, {"name", "Base"}, {"installed", true}}}}});
    const auto models = awaitResult<QList<OndelModel>>([&](auto done) { client.models(done); });
    // Stops the test when the list isn't one long, since first() needs a list that isn't empty.
    ASSERT_EQ(models.value().size(), 1);
    EXPECT_EQ(models->first().name, "Base");
    EXPECT_TRUE(models->first().installed);

    engine.answer(QStringLiteral("vocabulary-list"),
                  {{"status", "vocabulary"}, {"entries", QJsonArray{QJsonObject{{"term", "GitHub"}, {"sounds_like", QJsonArray{"get hub"}}}}}});
    const auto terms = awaitResult<QList<OndelVocabularyTerm>>([&](auto done) { client.vocabulary(done); });
    EXPECT_EQ(terms.value(), (QList<OndelVocabularyTerm>{{"GitHub", {"get hub"}}}));

    // The reply has a status and the language but no choices, and is refused as a whole instead of
    // giving a half-filled record.
    engine.answer(QStringLiteral("model-choices"), {{"status", "model-choices"}, {"language", "en"}});
    EXPECT_EQ(awaitResult<OndelModelChoices>([&](auto done) { client.modelChoices("en", done); }).error(),
              OndelClientError::unexpectedResponse());
    // The command did go out with its language, so the error above comes from reading the reply.
    EXPECT_EQ(compactJson(lastCommand()), R"({"command":"model-choices","language":"en","version":4})");
}

} // namespace
