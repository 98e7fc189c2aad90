/*
 * Presses Reload Keyboard and plugs in keyboards, then checks whether kanata was restarted, only
 * reloaded or not reached, and how the result is worded. A restart goes round in a circle: the
 * runtime writes a request into a file, the fake launch state reads that file and answers with a
 * new process identifier, and the runtime takes this for a restarted kanata. Without the service
 * or its request file the runtime falls back to a reload over the control port. A test arranges
 * files and environment first, because the runtime gets the environment when it is built.
 */
#include "KanataRuntimeFixture.h"

#include "Halden/Settings/Keyboard/KanataChecks.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Support/FakeProcessTable.h"
#include "Support/LogCapture.h"

namespace {

// Ends the message when no service unit is installed.
const QString installHint =
    "Install the background service so Reload Keyboard also picks up newly connected keyboards.";
// Ends it when the service is there but has no request file.
const QString updateHint =
    "Update the background service so Reload Keyboard can restart Kanata and pick up newly connected keyboards.";

} // namespace

// Restarts through the service's restart-request file: the fake service manager gives kanata a new process
// identifier for every request it honours. Espanso is switched on but not installed, so it adds nothing.
class KanataRestartTest : public KanataRuntimeFixture {
public:
    void SetUp() override {
        KanataRuntimeFixture::SetUp();
        // One reply carries both a layer name and a reload result, so the same script serves a
        // question about the layer and a reload.
        peer.setScript({FakeKanataPeer::awaitLine(),
                        FakeKanataPeer::send("{\"CurrentLayerName\":{\"name\":\"base\"}}\n{\"ReloadResult\":{\"ok\":true}}\n")});
        requestFile = environment.probe.service.restartRequest();
        // Without a request, or when the service ignores requests, the identifier stays 100.
        // Otherwise it is 200 plus the low 16 bits of the request's hash, so it lies between 200
        // and 65735 and can't be 100 again. The same request text gives the same identifier on
        // every probe, so a restarted kanata looks steady until the next request.
        environment.probe.launchState = [this]() -> std::optional<KanataLaunchState> {
            const QByteArray request = readFileBytes(requestFile);
            if (!serviceRestarts || request.isEmpty()) return KanataLaunchState{"running", 100, std::nullopt};
            return KanataLaunchState{"running", qint32(200 + (qHash(request) & 0xffff)), std::nullopt};
        };
        EspansoRuntime::Environment espansoEnvironment;
        espansoEnvironment.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espansoEnvironment.processes = std::make_shared<FakeProcessTable>();
        espansoEnvironment.fileEvents = std::make_shared<InotifyFileEvents>();
        espansoEnvironment.waiterTimeoutMs = 300;
        espansoEnvironment.restartSpacingMs = 0;
        espanso = std::make_unique<EspansoRuntime>(espansoEnvironment);
        espanso->setEnabled(true);
        // The supervisor has to be idle before a runtime gets it, or its own start could mix with
        // the first reload.
        ASSERT_TRUE(waitUntil([&] { return !espanso->isBusy(); }));
        // A plain pointer: the fixture keeps the ownership and must outlive the runtime's use of
        // it.
        environment.espanso = espanso.get();
    }
    void TearDown() override {
        // Ends the runtime first, since it still points at the supervisor that is released next.
        KanataRuntimeFixture::TearDown();
        espanso.reset();
    }
    // The file's existence is what offers the restart path; left empty it holds no request yet, so
    // the identifier stays 100.
    void allowRestartRequests() { writeFileBytes(requestFile, ""); }
    // Turns the callback into a return value by running the event loop until the outcome is there.
    // After 8 seconds without one the test is marked failed and gets a default outcome.
    KanataRuntime::Outcome reload() {
        std::optional<KanataRuntime::Outcome> outcome;
        runtime->reloadKeyboard([&](const KanataRuntime::Outcome& o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 8000));
        return outcome.value_or(KanataRuntime::Outcome{});
    }

    // Starts Reload Keyboard, plugs a keyboard in while it runs, and waits for the reload to end.
    bool reloadAndConnect() {
        std::optional<KanataRuntime::Outcome> outcome;
        runtime->reloadKeyboard([&](const KanataRuntime::Outcome& o) { outcome = o; });
        // 50 ms let the reload get going before the keyboard comes. The 200 ms after it are longer
        // than the fixture's connection delay of 100 ms, so the watcher's first look falls into
        // the running reload.
        pump(50);
        devices->connect({0x1234, 0x42, "Late board", false});
        pump(200); // the first check finds the reload still busy
        return waitUntil([&] { return outcome.has_value(); }, 8000) && outcome->succeeded;
    }

    QString requestFile;
    // False plays a service that has a request file but never acts on it.
    bool serviceRestarts = true;
    std::unique_ptr<EspansoRuntime> espanso;
};

TEST_F(KanataRestartTest, ReloadKeyboardRestartsOrFallsBackToAReload) {
    // One row per mix of service, request file, honoured requests and answering kanata.
    struct Case {
        const char* label;
        bool service, requestFile, restarts, peerUp;
        KanataRuntime::Outcome expected;
    };
    // The row "request ignored" doesn't take the 10 seconds its message names: the fixture
    // shortens the wait to 1500 ms.
    const QList<Case> cases{
        {"restart honoured", true, true, true, true, {true, "Keyboard reloaded"}},
        {"request ignored", true, true, false, true,
         {false, "Kanata didn't come back within 10 seconds. Open the log for details."}},
        {"no restart request", true, false, true, true, {true, "Config reloaded. " + updateHint}},
        {"no service", false, false, true, true, {true, "Config reloaded. " + installHint}},
        {"no service, kanata silent", false, false, true, false, {false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Unit and request file of the row before must go, or "no service" would still find them.
        QFile::remove(environment.probe.service.unitFile);
        QFile::remove(requestFile);
        if (c.service) installService(peer.port());
        if (c.requestFile) allowRestartRequests();
        serviceRestarts = c.restarts;
        FakeKanataPeer silent;
        // Opened and stopped again, the peer leaves a port number on which nothing listens.
        silent.stop();
        environment.defaultPort = c.peerUp ? peer.port() : silent.port();
        runtime = std::make_unique<KanataRuntime>(environment);
        const KanataRuntime::Outcome outcome = reload();
        // With kanata silent, the row's expected text isn't compared: only the failure and the
        // install hint at the end are checked.
        if (c.peerUp) {
            EXPECT_EQ(outcome, c.expected);
        } else {
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_TRUE(outcome.message.endsWith(" " + installHint)) << outcome.message.toStdString();
        }
        // The pane shows the same words as the callback, and the runtime is free again by then.
        EXPECT_EQ(runtime->setupMessage(), outcome.message);
        EXPECT_FALSE(runtime->busyTask().has_value());
    }
}

// With nothing on the control port, Reload Keyboard words the state as the Keyboard pane's live row does.
TEST_F(KanataRestartTest, ReloadWithNothingListeningSaysWhatTheKeyboardPaneSays) {
    struct Case {
        const char* label;
        bool installed;
        bool kanataProcess; // a kanata process runs, outside any service
        QString message;
    };
    const Case cases[] = {
        {"not installed", false, false, "Kanata isn't installed. Put a kanata program on PATH, then choose Set Up Keyboard."},
        {"not running", true, false, "Kanata isn't running. " + installHint},
        {"running, not answering", true, true, "Kanata is running but not answering on port 7878. " + installHint},
    };
    FakeKanataPeer silent;
    silent.stop();
    environment.defaultPort = silent.port();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(kanata);
        if (c.installed) writeExecutable(kanata, "exit 0\n");
        auto processes = std::make_shared<FakeProcessTable>();
        if (c.kanataProcess) processes->processes.insert(4242, FakeProcessTable::running(kanata));
        environment.probe.processes = processes;
        runtime = std::make_unique<KanataRuntime>(environment);
        const KanataRuntime::Outcome outcome = reload();
        EXPECT_EQ(outcome, (KanataRuntime::Outcome{false, c.message}));
        // Probes the same environment again and takes the words from the pane's own code, so the
        // two wordings can't drift apart unnoticed.
        const KanataStatus status = KanataStatus::probe(home, environment.probe);
        const QString paneWords = KanataChecks::liveRow(status, KanataChecksContext::standard(false)).detail;
        EXPECT_TRUE(outcome.message.startsWith(paneWords + " ")) << paneWords.toStdString();
    }
}

TEST_F(KanataRestartTest, SecondPressWhileBusyIsRefused) {
    runtime = std::make_unique<KanataRuntime>(environment);
    std::optional<KanataRuntime::Outcome> first, second;
    runtime->reloadKeyboard([&](const KanataRuntime::Outcome& o) { first = o; });
    runtime->reloadKeyboard([&](const KanataRuntime::Outcome& o) { second = o; });
    // No event loop runs in between, so the refusal must come during the call itself while the
    // first reload goes on.
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, (KanataRuntime::Outcome{false, "Reloading keyboard… Try again in a moment."}));
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }, 8000));
    EXPECT_TRUE(first->succeeded);
}

TEST_F(KanataRestartTest, EspansoThatDoesNotAnswerFailsTheReload) {
    espanso->setEnabled(false); // a switched-off supervisor never answers: the wait runs out
    runtime = std::make_unique<KanataRuntime>(environment);
    const KanataRuntime::Outcome outcome = reload();
    EXPECT_FALSE(outcome.succeeded);
    // The reload's own message stays in front and Espanso's part is added behind the dot, so one
    // failing half doesn't hide the other.
    EXPECT_EQ(outcome.message, "Config reloaded. " + installHint + " · Espanso: Espanso didn't pick up the change.");
}

TEST_F(KanataRestartTest, RestartRequestsAreSpaced) {
    installService(peer.port());
    allowRestartRequests();
    environment.restartSpacingMs = 800;
    runtime = std::make_unique<KanataRuntime>(environment);
    ASSERT_TRUE(reload().succeeded);
    // The request is a time in seconds, so two of them can be subtracted.
    const double firstRequest = readFileBytes(requestFile).trimmed().toDouble();
    ASSERT_TRUE(reload().succeeded);
    const double secondRequest = readFileBytes(requestFile).trimmed().toDouble();
    // The spacing is 800 ms, or 0.8; 0.79 leaves 10 ms for rounding.
    EXPECT_GE(secondRequest - firstRequest, 0.79);
}

TEST_F(KanataRestartTest, KeyboardsConnectedTogetherGiveOneRestart) {
    LogCapture log("com.quorlin.app.Kanata");
    installService(peer.port());
    allowRestartRequests();
    start();
    ASSERT_TRUE(settle(1));
    // All three come within the connection delay of 100 ms, so they are gathered into one restart.
    for (int i = 0; i < 3; ++i)
        devices->connect({0x1234, 0x10 + i, QString("Board %1").arg(i), false});
    ASSERT_TRUE(waitUntil([&] { return log.count("New keyboard restart: Keyboard reloaded") == 1; }, 8000));
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask().has_value(); }));
    // Four times the connection delay: a second restart would have started and shown in the log by
    // now.
    pump(400);
    EXPECT_EQ(log.count("New keyboard restart: Keyboard reloaded"), 1);

    // Without a restart path a new keyboard only logs the skip.
    QFile::remove(requestFile);
    devices->connect({0x1234, 0x99, "Another", false});
    ASSERT_TRUE(waitUntil([&] {
        return log.contains("New keyboard restart: Skipped: background service or passwordless restart helper is missing");
    }, 8000));
}

TEST_F(KanataRestartTest, ConnectionDuringReloadWaitsForIt) {
    LogCapture log("com.quorlin.app.Kanata");
    installService(peer.port());
    allowRestartRequests();
    // The first reload leaves a fresh request, so the second must wait for the rest of 600 ms;
    // that gives the keyboard time to arrive in the middle.
    environment.restartSpacingMs = 600;
    start();
    ASSERT_TRUE(settle(1));
    ASSERT_TRUE(reload().succeeded);
    ASSERT_TRUE(reloadAndConnect()); // this reload waits out the spacing, so it is busy when the keyboard comes
    // The keyboard's own restart is put off, not dropped: none is logged when the reload ends, and
    // exactly one follows.
    EXPECT_EQ(log.count("New keyboard restart: Keyboard reloaded"), 0);
    ASSERT_TRUE(waitUntil([&] { return log.count("New keyboard restart: Keyboard reloaded") == 1; }, 8000));
    EXPECT_TRUE(log.messages().indexOf("Reload: Espanso step finished") <
                log.messages().indexOf("New keyboard restart: Keyboard reloaded"));
}
