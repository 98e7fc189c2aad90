#include "TaskIntegration/TaskIntegrationModule.h"

#include "TaskIntegration/TaskAPIHost.h"

#include "Support/ExpectedLog.h"
#include "Support/FakeSecretStore.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using TaskTest::local;

// Writes each call into a list it does not own. The list belongs to the fixture, so the calls can
// still be read after the module has let the overlay go.
struct RecordingOverlay : TaskOverlayPresenter {
    QStringList* calls;
    explicit RecordingOverlay(QStringList* log) : calls(log) {}
    void show() override { calls->append("show"); }
    void showExpanded() override { calls->append("showExpanded"); }
    void hide() override { calls->append("hide"); }
};

// Members are destroyed in reverse order, so the module goes before the HUD, the clock and the
// lists that its environment refers to.
class TaskIntegrationModuleTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Shared with the module, so its items and its read and write counters outlast a module that
    // makeModule() replaces.
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<SecretStore> keyring; // none: `secrets`
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    TaskTest::ManualClock time;
    QStringList overlayCalls;
    int overlaysMade = 0;
    QList<VarnelHTTPRequest> varnelRequests;
    std::unique_ptr<TaskIntegrationModule> module;
    quint16 defaultAPIPort = 0; // the configured port 0 falls back to this: a free port, unless a test sets one

    void SetUp() override { makeModule(); }

    // Builds the module from the fields as they are now. A later change to keyring or
    // defaultAPIPort has no effect until this runs again.
    void makeModule(const TaskCalendar& calendar = TaskTest::calendar()) {
        TaskIntegrationModule::Environment environment;
        environment.directory = dir.path();
        environment.keychain = KeychainManager(keyring ? keyring : secrets);
        environment.hud = &hud;
        environment.clock = time.clock();
        environment.calendar = calendar;
        // Notes the request and answers at once with a failure, so a sync pass in these tests ends
        // as failed with "offline".
        environment.transport = [this](const VarnelHTTPRequest& request, auto done) {
            varnelRequests.append(request);
            done(failure(QStringLiteral("offline")));
        };
        environment.overlayFactory = [this](TaskStore&) {
            ++overlaysMade;
            return std::make_unique<RecordingOverlay>(&overlayCalls);
        };
        environment.defaultAPIPort = defaultAPIPort;
        // The old module must be gone before the new one is built, as both use the same folder.
        // Assigning alone would construct the new one first.
        module.reset();
        module = std::make_unique<TaskIntegrationModule>(environment);
    }
    // Returns a fresh copy each time, so a test can change one field and apply the result without
    // touching the others.
    TaskIntegrationConfig config(bool showOverlay = false) const {
        TaskIntegrationConfig c;
        c.enabled = true;
        c.apiPort = 0; // falls back to defaultAPIPort: a free port in these tests
        c.allowLocalNetwork = false;
        c.showOverlay = showOverlay;
        return c;
    }
    // Looks into the fake's items directly instead of reading through the store, so it leaves the
    // read counter alone. None means that there is no entry, which an empty string could not tell
    // apart from an empty token.
    std::optional<QString> storedToken() const {
        return secrets->items.contains({KeychainManager::serviceName, "tasks.apiToken"})
                   ? std::optional<QString>(secrets->items.value({KeychainManager::serviceName, "tasks.apiToken"}))
                   : std::nullopt;
    }
    // Compares the kind alone, because a running state also carries a port that is not known
    // beforehand.
    bool waitForRunning() {
        return waitUntil([&] { return module->apiState().kind == TaskAPIState::Kind::running; });
    }
    std::optional<QString> regenerate() {
        // Two levels: the outer one is empty until the callback has run, the inner one is empty
        // when no token could be made. Both come back as none, but a missing answer also fails the
        // expectation below.
        std::optional<std::optional<QString>> token;
        module->generateAPIToken([&](const std::optional<QString>& t) { token = t; });
        EXPECT_TRUE(waitUntil([&] { return token.has_value(); }));
        return token.value_or(std::nullopt);
    }
    // The keyring's answer to a save (a token) or a removal (none) of the Varnel token.
    SecretWrite writeVarnelToken(const std::optional<QString>& token) {
        QObject context;
        // Stays empty until the callback has run, which tells a missing answer from a refused
        // write.
        std::optional<SecretWrite> written;
        auto done = [&](const SecretWrite& w) { written = w; };
        if (token) module->saveVarnelToken(*token, &context, done);
        else module->removeVarnelToken(&context, done);
        EXPECT_TRUE(waitUntil([&] { return written.has_value(); }));
        // A missing answer becomes an error, so a caller that expects success fails as well.
        return written.value_or(std::unexpected(PlatformError::notAvailable("no answer")));
    }
    // For titles the store accepts: the result is taken without a check.
    QuorlinTask add(const QString& title) { return *module->store().create(TaskTest::titled(title)); }
};

TEST_F(TaskIntegrationModuleTest, ModuleIdentityAndStartingState) {
    EXPECT_EQ(module->id(), "tasks");
    EXPECT_EQ(module->displayName(), "Tasks");
    EXPECT_FALSE(module->isEnabled());
    EXPECT_TRUE(module->registerShortcuts().isEmpty());
    EXPECT_EQ(module->apiState(), TaskAPIState::stopped());
    EXPECT_EQ(module->varnelStatus(), VarnelSyncStatus::off());
    EXPECT_EQ(module->config(), TaskIntegrationConfig());
}

TEST_F(TaskIntegrationModuleTest, PaletteListsOpenTasksThatWaitOnNothing) {
    EXPECT_TRUE(module->commandPaletteItems().isEmpty());
    const QuorlinTask blocker = add("Blocker");
    TaskInput waiting = TaskTest::titled("Waiting");
    // Makes "Waiting" depend on "Blocker", which keeps it out of the palette. With "Gone" deleted,
    // one of the three tasks is left to list.
    waiting.blockedByTaskId = blocker.id;
    const QuorlinTask waiter = *module->store().create(waiting);
    const QuorlinTask gone = add("Gone");
    ASSERT_TRUE(module->store().deleteTask(gone.id));

    auto items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 1);
    // Refers into items, so it must not be used after items is assigned anew below.
    const CommandItem& item = items[0];
    const QString id = Json::uuidText(blocker.id);
    EXPECT_EQ(item.id, "task." + id);
    EXPECT_EQ(item.title, "Blocker");
    EXPECT_EQ(item.subtitle, "Task");
    EXPECT_EQ(item.iconSystemName, "circle");
    EXPECT_EQ(item.category, CommandItem::Category::command);
    EXPECT_EQ(item.moduleId, "tasks");
    EXPECT_EQ(item.actionId, "tasks.complete." + id);
    // One check for four optional fields: any of them being set fails it.
    EXPECT_FALSE(item.alias || item.shortcutHint || item.filePath || item.detailMetadata);
    EXPECT_TRUE(item.keywords.isEmpty());

    // Runs the row's own action id, as choosing it in the palette would. Completing the blocker
    // frees the other task, so the next listing holds "Waiting" alone.
    module->handleShortcut(item.actionId);
    EXPECT_EQ(presenter.messages.last(), "Task completed");
    items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, "task." + Json::uuidText(waiter.id));
}

// The row's due time reads as the locale writes a date and a time, without seconds (the C locale's short time has
// them: "13 Mar 2025 17:00:00" before).
TEST_F(TaskIntegrationModuleTest, CreationItemDueTimeHasNoSeconds) {
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale::c(), "13 Mar 2025 17:00"},
        {QLocale(QLocale::German, QLocale::Germany), "13.03.25 17:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/13/25 5:00 PM"},
    };
    for (const auto& [locale, subtitle] : cases) {
        // The calendar is handed over when the module is built, so each locale needs a module of
        // its own. The clock stands at 12 March 2025, which makes "tomorrow" the 13th in all three
        // rows.
        makeModule(TaskCalendar(QTimeZone(QByteArrayLiteral("Europe/Amsterdam")), locale));
        const auto item = module->creationItem("call Bob tomorrow at 5pm");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->subtitle, QString::fromUtf8(subtitle)) << locale.name().toStdString();
    }
}

TEST_F(TaskIntegrationModuleTest, CreationItemSummarisesWhatWasRecognised) {
    // Blank text gives no row, and neither does text that is all date and time, since no title is
    // left over.
    EXPECT_FALSE(module->creationItem("   "));
    EXPECT_FALSE(module->creationItem("tomorrow at 5"));

    const auto plain = module->creationItem("Buy milk");
    ASSERT_TRUE(plain);
    // No date was typed, and the row shows the clock's today.
    EXPECT_EQ(plain->subtitle, QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate(2025, 3, 12), QLocale::ShortFormat));

    // Each phrase is taken out of the title and shown in its own form: "p2" as Normal priority,
    // 1.5 hours as 90 min, 2 days as "2d". What remains is "write tests".
    const auto full = module->creationItem("p2 write tests tomorrow at 5pm estimated 1.5 hours remind 2 days early");
    ASSERT_TRUE(full);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(full->subtitle, english.toString(QDate(2025, 3, 13), QLocale::ShortFormat) + " " +
                                  english.toString(QTime(17, 0), QLocale::ShortFormat) +
                                  QString::fromUtf8(" \u00b7 Normal priority \u00b7 90 min \u00b7 remind 2d early"));
    EXPECT_EQ(full->id, "tasks.create.write tests");
    EXPECT_EQ(full->title, "Create task: write tests");
    EXPECT_EQ(full->iconSystemName, "plus.circle.fill");
    // The action id holds the text as typed, while the row's id above uses the parsed title.
    EXPECT_EQ(full->actionId, "tasks.create.p2 write tests tomorrow at 5pm estimated 1.5 hours remind 2 days early");

    // The action parses the typed text again when it runs.
    time.now = local(2025, 3, 13, 9, 0);
    module->handleShortcut(full->actionId);
    EXPECT_EQ(presenter.messages.last(), "Task added: write tests");
    const QuorlinTask created = module->store().tasks().last();
    EXPECT_EQ(created.dueAt, local(2025, 3, 14, 17, 0));
    EXPECT_EQ(created.priority, TaskPriority::normal);
}

TEST_F(TaskIntegrationModuleTest, IgnoredActionsChangeNothing) {
    const auto before = module->store().tasks();
    // In order: an id that is no UUID, a UUID that belongs to no task, a title of blanks, an
    // unknown task action and an action outside "tasks.".
    for (const QString& action : {QStringLiteral("tasks.complete.not-a-uuid"),
                                  "tasks.complete." + Json::uuidText(QUuid::createUuid()), QStringLiteral("tasks.create.   "),
                                  QStringLiteral("tasks.other"), QStringLiteral("palette.toggle")})
        module->handleShortcut(action);
    EXPECT_EQ(module->store().tasks(), before);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(TaskIntegrationModuleTest, FailedBackgroundSaveIsReported) {
    const ExpectedLog tasksNotSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                    QStringLiteral("Could not save tasks"));
    // A folder under the file's name makes the save fail, as a file cannot take its place. It is
    // made after the module was built, so loading the list is not affected.
    QDir().mkpath(dir.filePath("tasks.json"));
    module->handleShortcut("tasks.create.Buy milk");
    // The save runs in the background, so "Task added" comes first and the failure follows as a
    // second message.
    ASSERT_TRUE(waitUntil([&] { return presenter.messages.size() == 2; }));
    EXPECT_EQ(presenter.messages[0], "Task added: Buy milk");
    EXPECT_EQ(presenter.messages[1], "Tasks could not be saved.");
    // The task stays in the list although it could not be written.
    EXPECT_EQ(module->store().tasks().size(), 1);
}

TEST_F(TaskIntegrationModuleTest, DictationCreatesTasksOnlyWhileSwitchedOn) {
    auto dictate = [&](const QString& text) {
        std::optional<bool> result;
        module->createFromDictation(text, [&](bool created) { result = created; });
        waitUntil([&] { return result.has_value(); });
        // No answer counts as not created.
        return result.value_or(false);
    };
    const QString command = "I want to create a task to call the bank tomorrow";
    EXPECT_FALSE(dictate(command)); // the task integration is off
    module->setEnabled(true);
    TaskIntegrationConfig c = config();
    // The second of three refusals: the integration was off before, here dictation is switched
    // off, and below the text is no command to create a task.
    c.createTasksFromDictation = false;
    module->apply(c);
    EXPECT_FALSE(dictate(command));
    module->apply(config());
    EXPECT_FALSE(dictate("Call the bank tomorrow"));
    EXPECT_TRUE(module->store().tasks().isEmpty());

    EXPECT_TRUE(dictate(command));
    ASSERT_EQ(module->store().tasks().size(), 1);
    EXPECT_EQ(module->store().tasks()[0].source, "dictation");
    // The spoken command and the date are stripped from the title.
    EXPECT_EQ(module->store().tasks()[0].title, "call the bank");
    EXPECT_EQ(presenter.messages.last(), "Task added: call the bank");
}

TEST_F(TaskIntegrationModuleTest, ActivationMakesATokenOnceAndServesTheConfiguredPort) {
    module->setEnabled(true);
    module->apply(config());
    EXPECT_EQ(module->apiState(), TaskAPIState::stopped()); // inactive: only remembered
    EXPECT_FALSE(storedToken());

    module->activate();
    // The token is made and stored off the main thread, so reading it before the worker is done
    // could find nothing.
    ASSERT_TRUE(awaitKeyringWorker());
    const auto token = storedToken();
    ASSERT_TRUE(token);
    // 64 hexadecimal digits, which is 32 bytes.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(*token).hasMatch());
    EXPECT_EQ(module->apiToken(), token);
    ASSERT_TRUE(waitForRunning());
    const quint16 port = module->apiState().port;
    EXPECT_NE(port, 0);
    const auto reply = TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request("GET", "/v1/tasks", token->toLatin1())));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);

    // A second activation keeps the token; a regenerated token works at the next request.
    module->deactivate();
    EXPECT_EQ(module->apiState(), TaskAPIState::stopped());
    EXPECT_FALSE(module->apiServer());
    module->activate();
    ASSERT_TRUE(awaitKeyringWorker());
    EXPECT_EQ(storedToken(), token);
    ASSERT_TRUE(waitForRunning());
    const auto fresh = regenerate();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, token);
    // Read again, because the second activation may have been given another free port.
    const quint16 newPort = module->apiState().port;
    // The server was not restarted in between: the old token stops working and the new one works
    // on the running server.
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(newPort, TaskTest::request("GET", "/v1/tasks", token->toLatin1())))->status, 401);
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(newPort, TaskTest::request("GET", "/v1/tasks", fresh->toLatin1())))->status, 200);
    module->deactivate();
}

TEST_F(TaskIntegrationModuleTest, RequestsNeverReadTheSecretStore) {
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    ASSERT_TRUE(waitForRunning());
    // Activation reads the keyring itself. That must be over before the reads are counted, or a
    // late one would look as if a request had caused it.
    ASSERT_TRUE(awaitKeyringWorker());
    const QByteArray token = storedToken()->toLatin1();
    const int readsBefore = secrets->reads;
    // Covers accepted, wrong and absent tokens, an unknown path and the health check, which
    // answers without a token.
    const struct {
        QByteArray target, bearer;
        int status;
    } requests[] = {{"/v1/tasks", token, 200}, {"/v1/tasks", "wrong", 401}, {"/v1/tasks", {}, 401},
                    {"/v1/nothing", token, 404}, {"/health", {}, 200}};
    for (int round = 0; round < 5; ++round)
        for (const auto& r : requests)
            EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(module->apiState().port,
                                                              TaskTest::request("GET", r.target, r.bearer)))->status, r.status)
                << r.target.toStdString() << " " << r.bearer.toStdString();
    EXPECT_EQ(secrets->reads, readsBefore);
    module->deactivate();
}

// Port 0 would listen on a random port that the task MCP server cannot find: the default port is used instead.
TEST_F(TaskIntegrationModuleTest, PortZeroFallsBackToTheDefaultPort) {
    // Finds a free port by listening on one, then closes so that the module can take it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    defaultAPIPort = probe.serverPort();
    probe.close();
    // The module from SetUp() was given the earlier default port, so a new one is needed.
    makeModule();
    module->setEnabled(true);
    module->apply(config()); // apiPort 0
    module->activate();
    ASSERT_TRUE(waitForRunning());
    EXPECT_EQ(module->apiState().port, defaultAPIPort);
    module->deactivate();
}

// A locked keyring (the read times out) must not make a new token over the stored one; the user is told.
TEST_F(TaskIntegrationModuleTest, ALockedKeyringKeepsTheTokenAndSaysSo) {
    secrets->items.insert({KeychainManager::serviceName, "tasks.apiToken"}, "kept-token");
    secrets->readError = PlatformError{PlatformError::Kind::timedOut, "The secret store", "The keyring does not answer."};
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    ASSERT_TRUE(awaitKeyringWorker());
    EXPECT_EQ(module->apiTokenState(), KeyringRead::State::locked);
    EXPECT_EQ(storedToken(), "kept-token");
    // With no write at all, the stored token cannot have been replaced.
    EXPECT_EQ(secrets->writes, 0);
    ASSERT_FALSE(presenter.messages.isEmpty());
    EXPECT_EQ(presenter.messages.last(), "Unlock the keyring to use the task API.");
    ASSERT_TRUE(waitForRunning());
    // The server runs but refuses even the right token, because the module could not read it.
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(module->apiState().port, TaskTest::request("GET", "/v1/tasks", "kept-token")))->status, 401);

    // Unlocked: the next activation serves the token that was kept.
    module->deactivate();
    secrets->readError.reset();
    module->activate();
    ASSERT_TRUE(waitForRunning());
    // Running says nothing about the token, so the request has to wait for the keyring as well.
    ASSERT_TRUE(awaitKeyringWorker());
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(module->apiState().port, TaskTest::request("GET", "/v1/tasks", "kept-token")))->status, 200);
    module->deactivate();
}

// The API listens at once and answers as it does without a token until the keyring has given it one: nothing waits
// for the keyring on the main thread.
TEST_F(TaskIntegrationModuleTest, TheAPIServesOnceItsTokenIsRead) {
    // Holds the module's keyring calls until release(), then passes them on to the usual fake.
    auto slow = std::make_shared<BlockingSecretStore>();
    slow->afterRelease = secrets;
    secrets->items.insert({KeychainManager::serviceName, "tasks.apiToken"}, "kept-token");
    keyring = slow;
    // SetUp() built the module on the plain fake; building it again puts the blocking one in its
    // place.
    makeModule();
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    ASSERT_TRUE(waitForRunning());
    // Once a call is known to be held back, the state must be "reading" and cannot change before
    // the release.
    ASSERT_TRUE(slow->waitForWaitingCalls(1));
    EXPECT_EQ(module->apiTokenState(), KeyringRead::State::reading);
    const quint16 port = module->apiState().port;
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request("GET", "/health", {})))->status, 200);
    // The token is the right one, yet it is refused like a wrong one while the keyring has not
    // answered.
    const auto refused = TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request("GET", "/v1/tasks", "kept-token")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_TRUE(refused->body.contains("Missing or invalid bearer token."));

    slow->release();
    ASSERT_TRUE(waitUntil([&] { return module->apiTokenState() == KeyringRead::State::answered; }));
    EXPECT_EQ(module->apiToken(), "kept-token");
    // The same port as before the release: the running server takes up the token without being
    // started again.
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request("GET", "/v1/tasks", "kept-token")))->status, 200);
    EXPECT_EQ(secrets->writes, 0) << "a stored token is kept";
    EXPECT_EQ(slow->mainThreadCalls, 0);
    module->deactivate();
}

TEST_F(TaskIntegrationModuleTest, TokenIsShownOnlyOnceStored) {
    // Nothing can be stored now, so generating gives no token: one that was shown but not stored
    // would be lost at the next start.
    secrets->unavailable = true;
    EXPECT_FALSE(regenerate());
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    ASSERT_TRUE(waitForRunning());
    ASSERT_TRUE(awaitKeyringWorker());
    // Unlike a locked keyring, this one counts as answered, just without a token. The API then has
    // nothing to compare with and refuses any bearer.
    EXPECT_EQ(module->apiTokenState(), KeyringRead::State::answered);
    EXPECT_FALSE(module->apiToken());
    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(module->apiState().port, TaskTest::request("GET", "/v1/tasks", "anything")))->status, 401);
    module->deactivate();
}

TEST_F(TaskIntegrationModuleTest, ApplyWhileActiveRestartsTheServerAndClosesItsStreams) {
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    ASSERT_TRUE(waitForRunning());
    ASSERT_TRUE(awaitKeyringWorker());
    const quint16 firstPort = module->apiState().port;
    TaskTest::RawConnection stream(firstPort);
    stream.send(TaskTest::request("GET", "/v1/tasks/events", module->apiToken()->toLatin1()));
    ASSERT_TRUE(stream.waitFor("retry: 3000"));

    TaskIntegrationConfig changed = config();
    // A setting that has nothing to do with the server, yet applying it restarts the server and
    // ends its streams.
    changed.createTasksFromDictation = false;
    module->apply(changed);
    EXPECT_TRUE(stream.waitForClose());
    // Running alone could still be the old server's state; a different port shows that the new one
    // is up.
    ASSERT_TRUE(waitUntil([&] { return module->apiState().kind == TaskAPIState::Kind::running && module->apiState().port != firstPort; }));
    module->deactivate();
}

TEST_F(TaskIntegrationModuleTest, PortInUseIsShownAsFailed) {
    TaskAPIHost::Options options;
    options.folder = dir.path();
    // Lives until the end of the test and so keeps the port taken while the module tries to listen
    // on it.
    TaskAPIHost other(options);
    const auto busy = other.start();
    ASSERT_TRUE(busy);
    TaskIntegrationConfig c = config();
    c.apiPort = *busy;
    module->setEnabled(true);
    module->apply(c);
    module->activate();
    ASSERT_TRUE(waitUntil([&] { return module->apiState().kind == TaskAPIState::Kind::failed; }));
    EXPECT_FALSE(module->apiState().message.isEmpty());
    module->deactivate();
    // Deactivating clears the failure too, not just a running server.
    EXPECT_EQ(module->apiState(), TaskAPIState::stopped());
}

TEST_F(TaskIntegrationModuleTest, PanelFollowsShowOverlayAndIsMadeOnce) {
    module->apply(config(true));
    EXPECT_TRUE(overlayCalls.isEmpty()); // inactive: nothing shown
    module->activate();
    EXPECT_EQ(overlayCalls, (QStringList{"show"}));
    module->apply(config(false));
    module->apply(config(true));
    // Asks for the expanded panel while it is already shown, which adds "showExpanded" without
    // another "show".
    module->showTodayTasks();
    module->deactivate();
    EXPECT_EQ(overlayCalls, (QStringList{"show", "hide", "show", "showExpanded", "hide"}));
    // The factory ran once; the second "show" went to the same overlay after it had been hidden.
    EXPECT_EQ(overlaysMade, 1);
}

TEST_F(TaskIntegrationModuleTest, VarnelTokenOperationsConfigureTheSync) {
    // The pass at the end fails by design, because the fixture's transport answers "offline".
    const ExpectedLog varnelSyncFailed(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"),
                                       QStringLiteral("Varnel sync failed"));
    EXPECT_TRUE(writeVarnelToken(std::nullopt)); // nothing stored counts as removed
    TaskIntegrationConfig c = config();
    c.varnelServerURL = "https://varnel.example";
    module->apply(c); // inactive: remembered only
    EXPECT_EQ(module->varnelStatus(), VarnelSyncStatus::off());
    EXPECT_TRUE(writeVarnelToken("device-token"));
    EXPECT_EQ(awaitSecret([&](QObject* c, auto done) { module->readVarnelToken(c, done); }), "device-token");
    // The sync needs both an address and a token. With both present it turns from off to idle,
    // even though the module is not active.
    EXPECT_TRUE(waitUntil([&] { return module->varnelStatus() == VarnelSyncStatus::idle(); }));
    EXPECT_TRUE(varnelRequests.isEmpty()); // not started: no pass
    EXPECT_TRUE(writeVarnelToken(std::nullopt));
    // The sync takes the token read back off the main thread.
    EXPECT_TRUE(waitUntil([&] { return module->varnelStatus() == VarnelSyncStatus::off(); }));

    // Not waited for: activation follows at once, and the wait below covers both the save and the
    // first pass.
    module->saveVarnelToken("device-token");
    module->activate();
    ASSERT_TRUE(waitUntil([&] { return module->varnelStatus().kind == VarnelSyncStatus::Kind::failed; }));
    EXPECT_EQ(module->varnelStatus().message, "offline");
    ASSERT_FALSE(varnelRequests.isEmpty());
    // The first pass starts from 0, and its path is appended to the configured server address.
    EXPECT_EQ(varnelRequests[0].url.toString(), "https://varnel.example/v1/tasks?since=0&limit=200");
    module->deactivate();
}

TEST_F(TaskIntegrationModuleTest, ListChangesAreAnnouncedAfterTheChange) {
    int announced = 0;
    module->onTasksChanged = [&] { ++announced; };
    add("one");
    // The store has already changed, but the announcement waits for the event loop, so a handler
    // does not run in the middle of the change.
    EXPECT_EQ(announced, 0); // not from inside the store's change
    EXPECT_TRUE(waitUntil([&] { return announced == 1; }));
}

TEST_F(TaskIntegrationModuleTest, UnreadableListIsReportedWhenTheModuleStarts) {
    const ExpectedLog tasksNotLoaded(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                     QStringLiteral("Could not load tasks"));
    const ExpectedLog listSetAside(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                   QStringLiteral("The task list could not be read"));
    // Written before the module is built again, so that its store meets the broken file when it
    // loads.
    writeFileBytes(dir.filePath("tasks.json"), "{ not json");
    makeModule();
    module->setEnabled(true);
    module->apply(config());
    module->activate();
    // Checked without waiting: the message has to be there as soon as activate() returns.
    ASSERT_FALSE(presenter.messages.isEmpty());
    // Matches the start of the set-aside file's name and leaves its ending open.
    EXPECT_TRUE(presenter.messages[0].contains("tasks.json.corrupt-"));
    module->deactivate();
    module->activate();
    EXPECT_EQ(presenter.messages.size(), 1); // once
    module->deactivate();
}

} // namespace
