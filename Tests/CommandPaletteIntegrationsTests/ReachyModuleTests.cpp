/*
 * Drives the Reachy module against a scripted agent, a fake sound output and a virtual clock, and
 * checks requests, messages and the output volume. A wake command posts to the listen path, lowers
 * the volume if configured and starts a monitor that polls the voice status until the conversation
 * ends, times out or is stopped. The fixture is itself the HUD presenter and records each message,
 * so tests wait on the number of messages and on the monitor's state. Monitor times are virtual
 * seconds, while network delays and time-outs are real milliseconds.
 */
#include "CommandPalette/Integrations/ReachyModule.h"
#include "HaldenCore/HUD/HaldenHUD.h"

#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeOutputVolume.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {

using Reply = FakeHTTPServer::Reply;

// A Reachy module against a fake agent, a fake output, a display of its own whose messages it records as
// (success, text), and a virtual clock whose sleeps pass at once.
struct ReachyFixture : HUDPresenter {
    FakeHTTPServer agent;
    HaldenHUD display;
    // Tests that leave its state alone rely on a starting volume of 0.5 and expect that value back
    // at the end.
    std::shared_ptr<FakeOutputVolume> output = std::make_shared<FakeOutputVolume>();
    ReachyConfig config;
    // The first half is true for a success and false for an error.
    QList<QPair<bool, QString>> feedback;
    std::function<void()> afterFeedback; // called as each message arrives
    QList<QUrl> opened;
    // Shared, because the timing callbacks keep copies of the pointer; they stay valid however
    // long the module holds them. The start of 1000 has no meaning of its own, as tests compare
    // differences.
    std::shared_ptr<double> clock = std::make_shared<double>(1000);
    // Declared last so that it is destroyed first, while the agent, display, output and lists its
    // callbacks use still exist.
    std::unique_ptr<ReachyModule> module;

    // The poll interval is in virtual seconds. A longer one means fewer polls, and so fewer real
    // requests, to cover the same virtual time.
    explicit ReachyFixture(double pollInterval = 1) {
        config.enabled = true;
        config.baseURL = agent.url().toString();
        config.musicBehavior = ReachyMusicBehavior::lowerMacVolume;
        // Percent of full volume: 20 lowers the output to 0.2.
        config.duckVolumePercent = 20;
        ReachyModule::Dependencies d = ReachyModule::Dependencies::standard();
        display.setPresenter(this);
        d.hud = &display;
        d.openURL = [this](const QUrl& u) { opened.append(u); };
        d.audio = [this] { return output; };
        // Real time. Tests that want a listen request to time out delay its answer by 2000 ms.
        d.listenTimeoutMs = 300;
        d.monitorTiming.pollInterval = pollInterval;
        d.monitorTiming.now = [c = clock] { return *c; };
        // Moves the clock forward instead of waiting. A cancelled sleep leaves the time alone but
        // still calls back, so the monitor gets the chance to finish.
        d.monitorTiming.sleep = [c = clock](double seconds, std::shared_ptr<ReachyCancellation> token, std::function<void()> then) {
            if (!token->cancelled) *c += seconds;
            // Queued, not called directly: polls then do not nest inside one another, and the
            // event loop runs between them.
            QMetaObject::invokeMethod(qApp, then, Qt::QueuedConnection);
        };
        module = std::make_unique<ReachyModule>(d);
        module->apply(config);
    }
    // Runs before the members are destroyed, so that a message sent while the module goes down
    // does not reach a half-destroyed presenter.
    ~ReachyFixture() override { display.setPresenter(nullptr); }
    void present(const HaldenHUDState& state) override {
        // Appended before the hook runs, so the hook sees a count that includes the current
        // message.
        feedback.append({!state.isError(), state.message()});
        if (afterFeedback) afterFeedback();
    }
    void hide() override {}
    // One reply is served per poll, in order, and the last one repeats. A single reply therefore
    // describes a state that lasts.
    void voice(QList<Reply> replies) { agent.script("GET", "/api/voice", std::move(replies)); }
    // A later call replaces the reply, which lets one test answer a second wake differently.
    void listen(const QByteArray& state, const QByteArray& backend = "api") {
        agent.script("POST", "/api/voice/listen", {{200, R"({"state":")" + state + R"(","backend":")" + backend + R"("})"}});
    }
    // Waits until `count` messages arrived and the monitor is done.
    bool settle(int count) {
        // Both conditions are needed: before the wake is answered no monitor runs yet, and while
        // one runs further messages may follow.
        return waitUntil([&] { return feedback.size() >= count && !module->isMonitoring(); }, 10000);
    }
    QStringList messages() const {
        QStringList out;
        // Folds the success flag into the text, so that one list comparison covers both.
        for (const auto& [ok, text] : feedback) out << (ok ? "ok: " : "error: ") + text;
        return out;
    }
};

Reply voiceBody(const char* json) { return {200, json}; }

// Sends the same dismiss command with different answers. A usable answer is a JSON object with a
// success status, no "ok":false and no "error" key; the empty object qualifies.
TEST(ReachyClient, AnswersAreValidatedBeforeUse) {
    const ExpectedLog actionFailed(QStringLiteral("com.quorlin.app.ReachyModule"),
                                   QStringLiteral("Reachy action failed"));
    struct Case {
        const char* label;
        Reply reply;
        // A nullopt means that the command succeeds and shows its normal message.
        std::optional<QString> error;
    };
    // The agent's own error text wins, even on a 200. Without one the status is named, so
    // "ok":false on a 200 reads "HTTP 200". A null error still fails the answer, although "ok" is
    // true. Valid JSON that is not an object gets the same message as plain text.
    const Case cases[] = {
        {"404 with error", {404, R"({"error":"no such command"})"}, QStringLiteral("no such command")},
        {"500 not JSON", {500, "Internal Server Error"}, QStringLiteral("Reachy request failed (HTTP 500)")},
        {"ok false", {200, R"({"ok":false})"}, QStringLiteral("Reachy request failed (HTTP 200)")},
        {"error null", {200, R"({"ok":true,"error":null})"}, QStringLiteral("Reachy request failed (HTTP 200)")},
        {"error text on 200", {200, R"({"error":"busy"})"}, QStringLiteral("busy")},
        {"array", {200, "[1,2]"}, QStringLiteral("Reachy returned an invalid response")},
        {"plain text", {200, "fine"}, QStringLiteral("Reachy returned an invalid response")},
        {"empty object", {200, "{}"}, std::nullopt},
        {"endless answer", {200, {}, "application/json; charset=utf-8", 0, {}, true}, QStringLiteral("The answer is larger than 8 MiB.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReachyFixture f;
        f.agent.script("POST", "/api/voice/dismiss", {c.reply});
        f.module->handleShortcut(QStringLiteral("dismiss"));
        ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
        // The case's optional gives both halves of the pair: no error means true and "Reachy
        // dismissed".
        EXPECT_EQ(f.feedback.first(), qMakePair(!c.error, c.error.value_or(QStringLiteral("Reachy dismissed"))));
    }
}

TEST(ReachyClient, BaseURLAndPaths) {
    // The result ends in exactly one slash, added where it is missing, and the scheme comes back
    // in lower case. A nullptr marks addresses that are refused: blank, without http or https, or
    // without a host.
    const std::pair<const char*, const char*> bases[] = {
        {"http://h:8080", "http://h:8080/"}, {" http://h/agent ", "http://h/agent/"}, {"HTTPS://h/a/", "https://h/a/"},
        {"   ", nullptr}, {"h.local:80", nullptr}, {"ftp://h", nullptr}, {"http://", nullptr},
    };
    for (const auto& [text, expected] : bases) {
        ReachyFixture f;
        f.config.baseURL = QString::fromUtf8(text);
        f.module->apply(f.config);
        const auto url = f.module->baseURL();
        if (!expected) EXPECT_FALSE(url.has_value()) << text;
        else EXPECT_EQ(url.value_or(QUrl()).toString(), expected) << text;
    }

    ReachyFixture f;
    // An agent may live below a path. Only "/agent/api/..." is scripted, so requests that lost the
    // prefix would not find their replies.
    f.config.baseURL = f.agent.url().toString() + QStringLiteral("/agent");
    f.module->apply(f.config);
    f.agent.script("GET", "/agent/api/health", {{200, R"({"ok":true,"ready":true})"}});
    f.agent.script("GET", "/agent/api/voice", {{200, "{}"}});
    f.module->handleShortcut(QStringLiteral("status"));
    ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
    // Fields the agent leaves out get cautious readings: no robot object gives "disconnected,
    // unknown", and an empty voice answer gives "stopped".
    EXPECT_EQ(f.messages(), QStringList{"ok: Process: live · Agent: ready · Robot: disconnected, unknown · Voice: stopped"});

    ReachyFixture blank;
    blank.config.baseURL = QStringLiteral("  ");
    blank.module->apply(blank.config);
    // The outer optional tells "not called back yet" from a callback that brought an error.
    std::optional<Result<ReachyConnectionReport, ReachyError>> outcome;
    blank.module->testConnection([&](Result<ReachyConnectionReport, ReachyError> r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().description(), "Reachy is not configured");
    // The missing address is noticed before a request is made.
    EXPECT_EQ(blank.agent.requestCount(), 0);
}

TEST(ReachyClient, StatusSummaries) {
    const ExpectedLog actionFailed(QStringLiteral("com.quorlin.app.ReachyModule"),
                                   QStringLiteral("Reachy action failed"));
    struct Case {
        const char* health;
        const char* voice;
        const char* summary;
    };
    // Recorded audio or an open tool gate reads as "listening" even when the phase is "idle";
    // otherwise a phase such as "Listening" is shown as spelled. The top-level robot_connected
    // stands in when the robot object has no "connected". In the last case "robot" and
    // "diagnostics" have the wrong types and are treated as absent, which leaves "running" to
    // describe the voice.
    const Case cases[] = {
        {R"({"ok":true,"ready":true,"robot":{"health_state":"ok","connected":true,"backend_ready":true}})",
         R"({"diagnostics":{"recording_audio":true},"phase":"idle"})",
         "Process: live · Agent: ready · Robot: connected, ok, backend ready · Voice: listening"},
        {R"({"robot":{"health_state":"ok"},"robot_connected":true})", R"({"phase":"Listening"})",
         "Process: unhealthy · Agent: not ready · Robot: connected, ok, backend not ready · Voice: Listening"},
        {"{}", R"({"subscription":{"tool_gate_open":true},"phase":"idle"})",
         "Process: unhealthy · Agent: not ready · Robot: disconnected, unknown · Voice: listening"},
        {R"({"robot":"yes","robot_connected":false})", R"({"running":true,"diagnostics":"on"})",
         "Process: unhealthy · Agent: not ready · Robot: disconnected, unknown · Voice: running"},
    };
    for (const Case& c : cases) {
        ReachyFixture f;
        f.agent.script("GET", "/api/health", {{200, c.health}});
        f.voice({voiceBody(c.voice)});
        f.module->handleShortcut(QStringLiteral("status"));
        ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
        // Compares the text only; the failing report is checked after the loop.
        EXPECT_EQ(f.feedback.first().second, QString::fromUtf8(c.summary)) << c.health;
    }
    // A failing health check fails the whole report.
    ReachyFixture f;
    // Missing health fields merely lower the summary, as "{}" did above, but an explicit
    // "ok":false with an error replaces the whole report with that error.
    f.agent.script("GET", "/api/health", {{200, R"({"ok":false,"error":"robot offline"})"}});
    f.voice({voiceBody("{}")});
    f.module->handleShortcut(QStringLiteral("status"));
    ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
    EXPECT_EQ(f.messages(), QStringList{"error: robot offline"});
}

// Pause and resume share one path and differ only in a flag, and so do the two microphone
// commands. The volume commands send a relative step of plus or minus 10, not a target.
TEST(ReachyCommands, EachCommandSendsItsRequest) {
    struct Case {
        const char* action;
        QByteArray path;
        QByteArray body;
        const char* message;
    };
    const Case cases[] = {
        {"dismiss", "/api/voice/dismiss", "", "Reachy dismissed"},
        {"pause", "/api/voice/pause", R"({"paused":true})", "Reachy paused"},
        {"resume", "/api/voice/pause", R"({"paused":false})", "Reachy resumed, wake is armed"},
        {"muteMic", "/api/voice/mic", R"({"muted":true})", "Reachy microphone muted"},
        {"unmuteMic", "/api/voice/mic", R"({"muted":false})", "Reachy microphone unmuted"},
        {"volumeUp", "/api/voice/volume", R"({"step":10})", "Reachy speaker volume raised"},
        {"volumeDown", "/api/voice/volume", R"({"step":-10})", "Reachy speaker volume lowered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ReachyFixture f;
        f.agent.script("POST", c.path, {{200, R"({"ok":true})"}});
        f.module->handleShortcut(QString::fromUtf8(c.action));
        ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
        EXPECT_EQ(f.messages(), QStringList{QStringLiteral("ok: ") + c.message});
        const auto request = f.agent.requests(c.path).value(0);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        // A request without a body carries no content type either.
        EXPECT_EQ(request.contentType, c.body.isEmpty() ? QByteArray() : QByteArray("application/json"));
    }
}

TEST(ReachyCommands, UnknownIdsAndTheDashboard) {
    const ExpectedLog actionFailed(QStringLiteral("com.quorlin.app.ReachyModule"),
                                   QStringLiteral("Reachy action failed"));
    ReachyFixture f;
    // Ids match exactly: the item id with its "reachy." prefix, another case and a trailing blank
    // are all unknown. Unknown ids are ignored without a message.
    for (const char* id : {"reachy.hey", "Hey", "", "openDashboard "}) f.module->handleShortcut(QString::fromUtf8(id));
    QTest::qWait(100);
    EXPECT_EQ(f.agent.requestCount(), 0);
    EXPECT_TRUE(f.feedback.isEmpty());

    f.module->handleShortcut(QStringLiteral("openDashboard"));
    ASSERT_TRUE(waitUntil([&] { return !f.opened.isEmpty(); }));
    // The module's base address ends in a slash, hence the one added here.
    EXPECT_EQ(f.opened.first().toString(), f.agent.url().toString() + "/");
    // Opening the dashboard successfully is silent; only a failure shows a message.
    EXPECT_TRUE(f.feedback.isEmpty());

    f.config.baseURL = QStringLiteral("  ");
    f.module->apply(f.config);
    f.module->handleShortcut(QStringLiteral("openDashboard"));
    f.module->handleShortcut(QStringLiteral("volumeUp"));
    ASSERT_TRUE(waitUntil([&] { return f.feedback.size() == 2; }));
    // Without an address both the browser command and a request command report the same error, and
    // no second page is opened.
    EXPECT_EQ(f.messages(), (QStringList{"error: Reachy is not configured", "error: Reachy is not configured"}));
    EXPECT_EQ(f.opened.size(), 1);

    // The address is still blank here, so the full list of items does not depend on a usable
    // configuration.
    const QList<CommandItem> items = f.module->commandPaletteItems();
    ASSERT_EQ(items.size(), 11);
    for (const CommandItem& item : items) {
        // Ties the two tables together: an item whose action id could not be resolved would do
        // nothing when chosen.
        EXPECT_EQ(ReachyModule::action(item.actionId).has_value(), true) << item.actionId.toStdString();
        EXPECT_EQ(item.id, "reachy." + item.actionId);
        EXPECT_EQ(item.moduleId, "reachy");
    }
}

TEST(ReachyWake, ListenAnswersAndTheirMessages) {
    struct Case {
        const char* label;
        Reply listen;
        QStringList messages;
    };
    // The three known states each show their own message and start a monitor. States are
    // case-sensitive, so "Started" is refused, and an unknown backend is refused even with a known
    // state. These answers and an HTTP error end the wake with a single error and no monitor.
    const Case cases[] = {
        {"started", {200, R"({"state":"started","backend":"api"})"},
         {"ok: Reachy is starting, waiting for listening", "error: Reachy session is no longer active; restored the volume"}},
        {"queued", {200, R"({"state":"queued","backend":"subscription"})"},
         {"ok: Reachy queued, waiting for listening", "error: Reachy session is no longer active; restored the volume"}},
        {"already active", {200, R"({"state":"already_active","backend":"api"})"},
         {"ok: Reachy conversation is already active", "error: Reachy session is no longer active; restored the volume"}},
        {"unknown state", {200, R"({"state":"Started","backend":"api"})"}, {"error: Reachy returned an invalid response"}},
        {"unknown backend", {200, R"({"state":"started","backend":"cloud"})"}, {"error: Reachy returned an invalid response"}},
        {"refused", {503, R"({"error":"voice disabled"})"}, {"error: voice disabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReachyFixture f;
        f.agent.script("POST", "/api/voice/listen", {c.listen});
        // A disabled voice ends the monitor, which gives the accepted wakes their second message.
        f.voice({voiceBody(R"({"enabled":false})")});
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(f.settle(int(c.messages.size())));
        EXPECT_EQ(f.messages(), c.messages);
        // Ducked for the wake, given back at every ending.
        EXPECT_EQ(f.output->state.volume, 0.5f);
        // Checked beside the volume, because a duck still owned could write to the output again
        // later.
        EXPECT_FALSE(f.module->ownsDuck());
    }
}

// After a time-out the agent may or may not have woken, so the module asks the voice status once
// before it decides. Only an active answer starts a monitor, although the message is an error in
// each case.
TEST(ReachyWake, AListenThatTimesOutAsksTheVoiceStatus) {
    struct Case {
        const char* label;
        Reply voice;
        QStringList messages;
        bool monitored;
    };
    const Case cases[] = {
        {"appears active", voiceBody(R"({"phase":"Listening"})"),
         {"error: Wake outcome unknown after timeout; Reachy appears active"}, true},
        {"not listening", voiceBody(R"({"phase":"idle"})"), {"error: Wake outcome unknown after timeout; Reachy is not listening"}, false},
        {"status unavailable", {500, "{}"}, {"error: Wake outcome unknown after timeout; status unavailable"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReachyFixture f;
        f.agent.script("POST", "/api/voice/listen", {{200, "{}", "application/json; charset=utf-8", 2000}});
        // The first reply answers the question after the time-out; the second is for the monitor,
        // if one starts.
        f.voice({c.voice, voiceBody(R"({"phase":"off"})")});
        f.module->handleShortcut(QStringLiteral("wakeUp"));
        ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
        EXPECT_EQ(f.messages().first(), c.messages.first());
        if (c.monitored) {
            // The monitor (backend "api") then ends on the "off" phase that follows.
            ASSERT_TRUE(f.settle(2));
            EXPECT_EQ(f.messages().last(), "error: Reachy session is no longer active; restored the volume");
        } else {
            // Time for a wrongly started monitor to poll and speak; the single message must remain
            // the only one.
            QTest::qWait(100);
            EXPECT_EQ(f.feedback.size(), 1);
            EXPECT_FALSE(f.module->isMonitoring());
        }
        EXPECT_EQ(f.output->state.volume, 0.5f);
    }
}

TEST(ReachyMonitor, DuckingFollowsTheSettingsAndTheUser) {
    struct Case {
        const char* label;
        ReachyMusicBehavior behavior;
        qint64 percent;
        // Device id, volume and mute flag, in that order.
        OutputState start;
        // Changes the output as the user might while the volume is lowered.
        std::function<void(FakeOutputVolume&)> duringConversation;
        // The device and volume of each write the module made, in order. This tells "left alone"
        // from "changed and put back", which the final volume alone cannot.
        QList<QPair<quint32, float>> writes;
        float finalVolume;
    };
    const auto none = [](FakeOutputVolume&) {};
    // The percentage is absolute: 20 takes 0.5 to 0.2, not to a fifth of it, 0.1. An output at or
    // below the target, or muted, is not touched, so 0.15 stays and 100 percent writes nothing at
    // 1.0. The old volume is put back only if the same device still has the value the module set:
    // 0.35 is no longer 0.2, and device 9 is not device 7, so both stay as the user left them.
    const Case cases[] = {
        {"0.5 to 0.2 and back", ReachyMusicBehavior::lowerMacVolume, 20, {7, 0.5f, false}, none, {{7, 0.2f}, {7, 0.5f}}, 0.5f},
        {"no ducking configured", ReachyMusicBehavior::none, 20, {7, 0.5f, false}, none, {}, 0.5f},
        {"already below", ReachyMusicBehavior::lowerMacVolume, 20, {7, 0.15f, false}, none, {}, 0.15f},
        {"muted", ReachyMusicBehavior::lowerMacVolume, 20, {7, 0.5f, true}, none, {}, 0.5f},
        {"100 percent", ReachyMusicBehavior::lowerMacVolume, 100, {7, 1.0f, false}, none, {}, 1.0f},
        {"0 percent", ReachyMusicBehavior::lowerMacVolume, 0, {7, 0.5f, false}, none, {{7, 0.0f}, {7, 0.5f}}, 0.5f},
        {"user sets 0.35", ReachyMusicBehavior::lowerMacVolume, 20, {7, 0.5f, false},
         [](FakeOutputVolume& o) { o.state.volume = 0.35f; }, {{7, 0.2f}}, 0.35f},
        {"headphones plugged in", ReachyMusicBehavior::lowerMacVolume, 20, {7, 0.5f, false},
         [](FakeOutputVolume& o) { o.state = {9, 0.6f, false}; }, {{7, 0.2f}}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReachyFixture f;
        f.config.musicBehavior = c.behavior;
        f.config.duckVolumePercent = c.percent;
        f.module->apply(f.config);
        // Set before the wake, since the module reads the output when it lowers the volume.
        f.output->state = c.start;
        f.listen("started");
        // Listening for two polls, then the user's change, then the conversation ends.
        f.voice({voiceBody(R"({"phase":"listening","diagnostics":{"recording_audio":true}})"),
                 voiceBody(R"({"phase":"speaking"})"), voiceBody(R"({"phase":"idle"})")});
        // The user acts as "listening" is told, before the next poll: the conversation cannot end first.
        f.afterFeedback = [&] {
            // The second message is "Reachy is listening"; by then the volume has been lowered, so
            // the change lands in the middle of the conversation.
            if (f.feedback.size() == 2) c.duringConversation(*f.output);
        };
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(f.settle(3));
        // The messages are the same for each case: they follow the conversation, not the volume.
        EXPECT_EQ(f.messages(), (QStringList{"ok: Reachy is starting, waiting for listening", "ok: Reachy is listening",
                                             "error: Reachy session is no longer active; restored the volume"}));
        EXPECT_EQ(f.output->writes, c.writes);
        EXPECT_FLOAT_EQ(f.output->state.volume, c.finalVolume);
    }
}

TEST(ReachyMonitor, ASoundServerThatFailsMeansNoDuck) {
    const ExpectedLog volumeNotLowered(QStringLiteral("com.quorlin.app.ReachyModule"),
                                       QStringLiteral("Could not lower Mac output volume"));
    // A failed read gives no volume to lower or restore; a failed write changes nothing. Either
    // way no duck may be recorded as owned, or the ending would restore a volume that was not
    // lowered.
    for (const bool readsFail : {true, false}) {
        SCOPED_TRACE(readsFail ? "reads fail" : "writes fail");
        ReachyFixture f;
        f.output->failReads = readsFail;
        f.output->failWrites = !readsFail;
        f.listen("started");
        f.voice({voiceBody(R"({"phase":"listening"})"), voiceBody(R"({"phase":"idle"})")});
        f.module->handleShortcut(QStringLiteral("hey"));
        // A "listening" phase without recorded audio keeps the monitor going but is not announced,
        // so the two messages are the start and the ending.
        ASSERT_TRUE(f.settle(2));
        EXPECT_FALSE(f.module->ownedDuckStartedAt().has_value());
        EXPECT_TRUE(f.output->writes.isEmpty());
        EXPECT_EQ(f.output->state.volume, 0.5f);
        // The conversation is followed to its end even though the volume could not be lowered.
        EXPECT_EQ(f.messages().last(), "error: Reachy session is no longer active; restored the volume");
    }
}

TEST(ReachyMonitor, EndingsAndTheirTimes) {
    struct Case {
        const char* label;
        QByteArray backend;
        QList<Reply> polls;
        QString lastMessage;
        // Virtual seconds from the command to the end. It is a lower bound and shows that the
        // monitor did not give up early.
        double minimumSeconds;
        double pollInterval = 1;
    };
    const Reply idle = voiceBody(R"({"phase":"idle"})");
    const Reply recording = voiceBody(R"({"diagnostics":{"recording_audio":true}})");
    const Reply broken{500, "{}"};
    // The first poll comes at second 0. Failures at 1, 2 and 3 end the monitor at 3, while a good
    // poll at 3 after two failures resets the count and the muted microphone ends it at 4. Idle
    // ends a conversation only after it was active: idle at 0 and 1 is waited out, speaking comes
    // at 2 and idle at 3 ends it. With idle alone the startup limit of 60 applies. The 900-second
    // limit is reached with steps of 10, about 90 polls instead of 900.
    const Case cases[] = {
        {"three failed polls", "api", {recording, broken, broken, broken}, "Lost Reachy status; restored the volume", 3},
        {"two failed polls are forgiven", "api", {recording, broken, broken, recording, voiceBody(R"({"mic_muted":true})")},
         "Reachy session is no longer active; restored the volume", 4},
        {"never ready", "api", {idle}, "Reachy did not become ready to listen", 60},
        {"safety limit", "api", {recording}, "Reachy monitoring reached its safety limit; restored the volume", 900, 10},
        {"idle after speaking ends", "api", {idle, idle, voiceBody(R"({"phase":"speaking"})"), idle},
         "Reachy session is no longer active; restored the volume", 3},
        {"subscription gate closes", "subscription",
         {voiceBody(R"({"subscription":{"selected":true,"tool_gate_open":true}})"),
          voiceBody(R"({"subscription":{"selected":true,"tool_gate_open":false}})")},
         "Reachy session is no longer active; restored the volume", 1},
        {"subscription not selected", "subscription", {voiceBody(R"({"subscription":{"selected":false}})")},
         "Reachy session is no longer active; restored the volume", 0},
        {"microphone muted", "api", {voiceBody(R"({"mic_muted":true,"phase":"listening"})")},
         "Reachy session is no longer active; restored the volume", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReachyFixture f(c.pollInterval);
        f.listen("started", c.backend);
        f.voice(c.polls);
        // Read before the command, because the clock jumps ahead as soon as the monitor sleeps.
        const double start = *f.clock;
        f.module->handleShortcut(QStringLiteral("hey"));
        // At least two messages, the start and the ending; where audio was recorded the
        // "listening" message comes between them.
        ASSERT_TRUE(waitUntil([&] { return !f.module->isMonitoring() && f.feedback.size() >= 2; }, 20000));
        // Each ending is told as an error, the ordinary end of a conversation included.
        EXPECT_EQ(f.feedback.last(), qMakePair(false, c.lastMessage));
        EXPECT_GE(*f.clock - start, c.minimumSeconds);
        EXPECT_EQ(f.output->state.volume, 0.5f);
        EXPECT_EQ(f.output->writes.size(), 2); // lowered once, given back once
    }
}

TEST(ReachyMonitor, OneMonitorAtATimeAndQuietEndings) {
    const ExpectedLog actionFailed(QStringLiteral("com.quorlin.app.ReachyModule"),
                                   QStringLiteral("Reachy action failed"));
    {
        SCOPED_TRACE("a second wake");
        ReachyFixture f;
        f.listen("started");
        // This one reply repeats, so the monitor runs until something else stops it. The phase
        // alone is not announced, which keeps the message counts in this test predictable.
        f.voice({voiceBody(R"({"phase":"listening"})")});
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(waitUntil([&] { return f.module->isMonitoring() && f.feedback.size() == 1; }));
        // Replaces the reply for the second wake, as an agent in mid-conversation would answer.
        f.listen("already_active");
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(waitUntil([&] { return f.feedback.size() == 2; }));
        EXPECT_EQ(f.feedback.last().second, "Reachy conversation is already active");
        EXPECT_EQ(f.output->writes.size(), 1); // no second duck

        // Switched off: the monitor stops without a word and the volume comes back at once.
        f.module->deactivate();
        // Checked without waiting: deactivating stops the monitor and restores the volume before
        // it returns.
        EXPECT_FALSE(f.module->isMonitoring());
        EXPECT_EQ(f.output->state.volume, 0.5f);
        // A poll or sleep already under way may still come back; it must find the monitor stopped
        // and stay silent.
        QTest::qWait(100);
        EXPECT_EQ(f.feedback.size(), 2);
    }
    {
        SCOPED_TRACE("music behaviour switched off");
        ReachyFixture f;
        f.listen("started");
        f.voice({voiceBody(R"({"phase":"listening"})")});
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(waitUntil([&] { return f.module->isMonitoring() && f.module->ownsDuck(); }));
        f.config.musicBehavior = ReachyMusicBehavior::none;
        // Applying the setting gives the volume back at once, and only the duck ends: the monitor
        // goes on following the conversation.
        f.module->apply(f.config);
        EXPECT_EQ(f.output->state.volume, 0.5f);
        EXPECT_FALSE(f.module->ownedDuckStartedAt().has_value());
        EXPECT_TRUE(f.module->isMonitoring());
        // Stops the monitor, whose scripted status would otherwise keep it polling to its safety
        // limit.
        f.module->deactivate();
    }
    {
        SCOPED_TRACE("dismiss while the agent is unreachable");
        ReachyFixture f;
        f.listen("started");
        f.voice({voiceBody(R"({"phase":"listening"})")});
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(waitUntil([&] { return f.module->isMonitoring() && f.module->ownsDuck(); }));
        // The request will fail, but the user's wish to end the conversation still counts on this
        // side.
        f.agent.script("POST", "/api/voice/dismiss", {{502, "bad gateway"}});
        f.module->handleShortcut(QStringLiteral("dismiss"));
        ASSERT_TRUE(waitUntil([&] { return f.feedback.size() == 2; }));
        // The request's error is the only further message; the stopped monitor adds none about a
        // session that ended.
        EXPECT_EQ(f.feedback.last(), qMakePair(false, QStringLiteral("Reachy request failed (HTTP 502)")));
        // The monitor ends and the volume returns regardless of the agent's answer.
        EXPECT_FALSE(f.module->isMonitoring());
        EXPECT_EQ(f.output->state.volume, 0.5f);
    }
    {
        SCOPED_TRACE("resume leaves the monitor running");
        ReachyFixture f;
        f.listen("started");
        f.voice({voiceBody(R"({"phase":"listening"})")});
        // Resume posts to the pause path, so that is the one to script.
        f.agent.script("POST", "/api/voice/pause", {{200, "{}"}});
        f.module->handleShortcut(QStringLiteral("hey"));
        ASSERT_TRUE(waitUntil([&] { return f.module->isMonitoring(); }));
        f.module->handleShortcut(QStringLiteral("resume"));
        ASSERT_TRUE(waitUntil([&] { return f.feedback.size() == 2; }));
        // Unlike dismiss, resume neither ends the monitor nor gives up the lowered volume.
        EXPECT_TRUE(f.module->isMonitoring());
        EXPECT_TRUE(f.module->ownsDuck());
        f.module->deactivate();
    }
}

TEST(ReachyVoiceSnapshot, DecodingTakesOnlyTheRightTypes) {
    // Mixes right and wrong types: a field of the wrong type counts as missing and does not reject
    // the whole answer.
    const auto s = ReachyVoiceSnapshot::decode(
        R"({"phase":"idle","enabled":"yes","running":true,"diagnostics":"on","subscription":{"selected":true,"activity":"chat"},"activity":"x"})");
    ASSERT_TRUE(s.has_value());
    // The text "yes" is not a boolean, so the field stays unknown. Reading it as false would look
    // like a disabled voice, which ends a monitor.
    EXPECT_EQ(s->enabled, std::nullopt);
    EXPECT_EQ(s->running, true);
    EXPECT_FALSE(s->recordingAudio);
    EXPECT_TRUE(s->subscriptionSelected);
    // The subscription's own activity comes before the top-level "x"; the next check shows the
    // top-level value used when "subscription" is not an object.
    EXPECT_EQ(s->activity, "chat");
    EXPECT_EQ(ReachyVoiceSnapshot::decode(R"({"subscription":[],"activity":"top"})")->activity, "top");
    // Only the outermost value has to be an object: an array is refused, and so is JSON that
    // breaks off.
    EXPECT_EQ(ReachyVoiceSnapshot::decode("[]").error().description(), "Reachy returned an invalid response");
    EXPECT_FALSE(ReachyVoiceSnapshot::decode("{").has_value());
}

} // namespace

namespace {

TEST(ReachyMonitorTiming, TheLiveSleepEndsEarlyWhenCancelled) {
    // The other tests replace the clock and the sleep, so this one runs the real ones and pins the
    // limits the virtual endings depend on.
    const ReachyMonitorTiming live = ReachyMonitorTiming::live();
    EXPECT_EQ(live.pollInterval, 1);
    EXPECT_EQ(live.startupTimeout, 60);
    EXPECT_EQ(live.maximumDuration, 900);
    auto token = std::make_shared<ReachyCancellation>();
    bool woke = false;
    const double before = live.now();
    live.sleep(30, token, [&] { woke = true; });
    // Shows that the callback does not come early by itself, which would make the check after
    // cancel meaningless.
    QTest::qWait(50);
    EXPECT_FALSE(woke);
    token->cancel();
    // No event loop runs in between, so cancel itself calls the waiting callback before it
    // returns.
    EXPECT_TRUE(woke);
    // Far below the 30 seconds asked for, with ample room for a slow machine.
    EXPECT_LT(live.now() - before, 5);

    bool slept = false;
    // A sleep whose token is left alone has to end through its timer.
    live.sleep(0.05, std::make_shared<ReachyCancellation>(), [&] { slept = true; });
    EXPECT_TRUE(waitUntil([&] { return slept; }, 2000));
    // Measured from the first sleep: the 50 ms wait above plus this sleep of 0.05 s make 0.1 s.
    EXPECT_GE(live.now() - before, 0.1);
}

} // namespace
