// The Tasks settings pane offscreen: port rules, the API switches and status, the token, the agent entry.
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Settings/TasksPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "Support/ExpectedLog.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

struct PaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QTemporaryDir taskFolder;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    HaldenHUD hud;

    std::shared_ptr<TaskIntegrationModule> makeModule(VarnelTransport transport = {}) {
        TaskIntegrationModule::Environment environment;
        environment.directory = taskFolder.path();
        environment.keychain = KeychainManager(secrets);
        environment.hud = &hud;
        environment.transport = transport ? std::move(transport) : [](const VarnelHTTPRequest&, auto done) {
            done(failure(QStringLiteral("offline")));
        };
        environment.defaultAPIPort = 0; // a free port
        return std::make_shared<TaskIntegrationModule>(environment);
    }
    void setTasks(const std::function<void(TaskIntegrationConfig&)>& change) {
        HaldenConfig c = config.config();
        change(c.tasks);
        config.setConfig(c);
    }
    QString storedToken() const { return secrets->items.value({KeychainManager::serviceName, QStringLiteral("tasks.apiToken")}); }
};

QString subtitle(QNSettingsRow* row) { return row->label()->subtitleLabel()->text(); }

// Stores the Varnel token and waits for the keyring's answer.
bool saveVarnelToken(TaskIntegrationModule& module, const QString& token) {
    QObject context;
    std::optional<SecretWrite> written;
    module.saveVarnelToken(token, &context, [&](const SecretWrite& w) { written = w; });
    return waitUntil([&] { return written.has_value(); }) && written->has_value();
}

} // namespace

TEST(TasksPaneModel, PortTextIsAWholeNumberFromOneTo65535) {
    const struct {
        QString text;
        std::optional<quint16> port;
    } cases[] = {
        {"65535", 65535}, {"+8080", 8080}, {"1", 1},          {"00080", 80},          {"65536", std::nullopt},
        {"0", std::nullopt}, {"-5", std::nullopt}, {" 8080", std::nullopt}, {"8080 ", std::nullopt},
        {"80a", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"99999999999", std::nullopt}, {"٣٣", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TasksPaneModel::acceptedPort(c.text), c.port) << c.text.toStdString();
}

TEST(TasksPaneModel, StatusTokenAndFooterTexts) {
    EXPECT_EQ(TasksPaneModel::statusText(nullptr), "Stopped");
    const TaskAPIState running = TaskAPIState::running(17384), failed = TaskAPIState::failed("Port 17384 is in use."),
                       stopped = TaskAPIState::stopped();
    EXPECT_EQ(TasksPaneModel::statusText(&running), "Listening on port 17384");
    EXPECT_EQ(TasksPaneModel::statusText(&failed), "Port 17384 is in use.");
    EXPECT_EQ(TasksPaneModel::statusText(&stopped), "Stopped");

    EXPECT_EQ(TasksPaneModel::maskedToken("a"), QString(20, QChar(0x2022)));
    EXPECT_EQ(TasksPaneModel::maskedToken(QString(64, 'f')), QString(20, QChar(0x2022)));
    EXPECT_EQ(TasksPaneModel::maskedToken(""), "Not generated");

    const QString footer = TasksPaneModel::apiFooter("+80");
    EXPECT_TRUE(footer.startsWith("Send “Authorization: Bearer <token>” to http://<this-computer>:+80/v1/tasks.\nGET "));
    EXPECT_TRUE(footer.endsWith("POST /v1/tasks/{id}/complete marks it done."));
}

TEST(TasksPaneModel, AgentEntryBytes) {
    EXPECT_EQ(TasksPaneModel::mcpConfig("/opt/My Apps/Quorlin/QuorlinTasksMCP"),
              "{\n"
              "  \"mcpServers\" : {\n"
              "    \"quorlin-tasks\" : {\n"
              "      \"command\" : \"\\/opt\\/My Apps\\/Quorlin\\/QuorlinTasksMCP\"\n"
              "    }\n"
              "  }\n"
              "}");
    // Quotes and backslashes in the path are escaped, not written raw.
    EXPECT_EQ(TasksPaneModel::mcpConfig("/a\"b\\c").section('\n', 3, 3), "      \"command\" : \"\\/a\\\"b\\\\c\"");
}

TEST(TasksPaneModel, MCPServerBesideTheApplicationOrInTheBuildTree) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("Quorlin");
    QDir(root.path()).mkpath("QuorlinTasksMCP");
    const QString app = root.filePath("Quorlin");
    // Neither exists: the installed place is named.
    EXPECT_EQ(TasksPaneModel::tasksMCPPath(app), app + "/QuorlinTasksMCP");
    auto makeExecutable = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    makeExecutable(root.filePath("QuorlinTasksMCP/QuorlinTasksMCP"));
    EXPECT_EQ(TasksPaneModel::tasksMCPPath(app), QFileInfo(root.filePath("QuorlinTasksMCP/QuorlinTasksMCP")).canonicalFilePath());
    makeExecutable(app + "/QuorlinTasksMCP");
    EXPECT_EQ(TasksPaneModel::tasksMCPPath(app), app + "/QuorlinTasksMCP");
}

TEST(TasksPane, SwitchesShowAndWriteTheTasksSection) {
    PaneFixture f;
    TasksPane pane(f.config, nullptr, f.pasteboard);
    // Loopback only by default, and the pane says so.
    EXPECT_FALSE(f.config.config().tasks.allowLocalNetwork);
    EXPECT_FALSE(pane.localNetworkToggle()->isOn());
    EXPECT_TRUE(pane.overlayToggle()->isOn());
    EXPECT_TRUE(pane.dictationToggle()->isOn());

    QTest::mouseClick(pane.localNetworkToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().tasks.allowLocalNetwork);
    QTest::mouseClick(pane.overlayToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.config.config().tasks.showOverlay);
    QTest::mouseClick(pane.dictationToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.config.config().tasks.createTasksFromDictation);

    // A change made elsewhere shows at once.
    f.setTasks([](TaskIntegrationConfig& t) { t.allowLocalNetwork = false; t.showOverlay = true; });
    EXPECT_FALSE(pane.localNetworkToggle()->isOn());
    EXPECT_TRUE(pane.overlayToggle()->isOn());
}

TEST(TasksPane, PortIsSavedOnlyByReturnAndOnlyWhenValid) {
    PaneFixture f;
    f.setTasks([](TaskIntegrationConfig& t) { t.apiPort = 17400; });
    TasksPane pane(f.config, nullptr, f.pasteboard);
    QNLineEdit* field = pane.portField();
    EXPECT_EQ(field->text(), "17400");

    field->selectAll();
    QTest::keyClicks(field, "+8080");
    // The footer follows the typing; nothing is stored yet.
    EXPECT_TRUE(pane.apiFooter()->text().contains("http://<this-computer>:+8080/v1/tasks."));
    EXPECT_EQ(f.config.config().tasks.apiPort, 17400);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.config.config().tasks.apiPort, 8080);
    EXPECT_EQ(field->text(), "+8080");

    for (const char* bad : {"65536", "0", "-5", "80a", ""}) {
        field->selectAll();
        if (*bad) QTest::keyClicks(field, bad); else field->del();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(f.config.config().tasks.apiPort, 8080) << bad;
        EXPECT_EQ(field->text(), "8080") << bad;
        EXPECT_TRUE(pane.apiFooter()->text().contains(":8080/v1/tasks.")) << bad;
    }
}

TEST(TasksPane, WithoutATaskModule) {
    PaneFixture f;
    TasksPane pane(f.config, nullptr, f.pasteboard);
    EXPECT_EQ(subtitle(pane.serverRow()), "Stopped");
    EXPECT_EQ(pane.tokenText()->text(), "Not generated");
    pane.regenerateToken();
    EXPECT_TRUE(pane.isTokenRevealed());
    EXPECT_EQ(pane.tokenText()->text(), "");
    pane.copyToken();
    EXPECT_EQ(f.pasteboard->writes, 1);
    EXPECT_EQ(f.pasteboard->plainText(), "");
}

TEST(TasksPane, TokenIsHiddenRevealedCopiedAndRenewed) {
    PaneFixture f;
    auto module = f.makeModule();
    module->apply([] { TaskIntegrationConfig c; c.enabled = true; c.apiPort = 0; return c; }());
    module->activate(); // stores a first token and starts the API
    ASSERT_TRUE(awaitKeyringWorker());
    const QString first = f.storedToken();
    ASSERT_EQ(first.size(), 64);

    // The status follows the server as it comes up.
    TasksPane pane(f.config, module, f.pasteboard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->apiState().kind == TaskAPIState::Kind::running; }, 5000));
    EXPECT_EQ(subtitle(pane.serverRow()), QStringLiteral("Listening on port %1").arg(module->apiState().port));
    EXPECT_EQ(pane.tokenText()->text(), QString(20, QChar(0x2022)));
    EXPECT_EQ(pane.revealButton()->toolTip(), "Show token");
    QTest::mouseClick(pane.revealButton(), Qt::LeftButton);
    EXPECT_EQ(pane.tokenText()->text(), first);
    EXPECT_EQ(pane.revealButton()->toolTip(), "Hide token");
    pane.copyToken();
    EXPECT_EQ(f.pasteboard->plainText(), first);
    QTest::mouseClick(pane.revealButton(), Qt::LeftButton);
    EXPECT_EQ(pane.tokenText()->text(), QString(20, QChar(0x2022)));

    pane.regenerateToken();
    EXPECT_EQ(pane.tokenState(), TasksPane::TokenState::saving);
    EXPECT_EQ(pane.tokenText()->text(), "Saving in the keyring…");
    ASSERT_TRUE(waitUntil([&] { return pane.tokenState() == TasksPane::TokenState::answered; }));
    EXPECT_NE(f.storedToken(), first);
    EXPECT_EQ(pane.token(), f.storedToken());
    EXPECT_TRUE(pane.isTokenRevealed());
    EXPECT_EQ(pane.tokenText()->text(), f.storedToken());
    module->deactivate();
    EXPECT_EQ(subtitle(pane.serverRow()), "Stopped");
}

TEST(TasksPane, AgentEntryGoesToTheClipboardAndRegenerateStaysOutsideAdvanced) {
    PaneFixture f;
    TasksPane pane(f.config, nullptr, f.pasteboard);
    pane.copyMCPConfig();
    const QString copied = f.pasteboard->plainText();
    EXPECT_TRUE(copied.startsWith("{\n  \"mcpServers\" : {\n    \"quorlin-tasks\" : {\n      \"command\" : \"\\/"));
    EXPECT_TRUE(copied.contains("QuorlinTasksMCP\"\n"));
    EXPECT_FALSE(pane.advancedSection()->isExpanded());
    EXPECT_FALSE(pane.advancedSection()->isAncestorOf(pane.regenerateCard()));
    EXPECT_TRUE(pane.advancedSection()->isAncestorOf(pane.portField()));
}

TEST(TasksPane, IsTheTasksSection) {
    PaneFixture f;
    auto module = f.makeModule();
    SettingsModules::shared().find = [module](const QString& id) -> std::shared_ptr<HaldenModule> {
        return id == QLatin1String("tasks") ? module : nullptr;
    };
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSections::tasks, {f.config, {}}));
    SettingsModules::shared().find = nullptr;
    EXPECT_NE(qobject_cast<TasksPane*>(pane.get()), nullptr);
}

#include "Halden/Settings/VarnelSyncSection.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

TEST(VarnelSyncSection, StatusTexts) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime at(QDate(2026, 12, 18), QTime(14, 5, 9), Qt::LocalTime);
    EXPECT_EQ(VarnelSyncSection::statusText(VarnelSyncStatus::synced(at), us), "Last synced 2:05:09 PM");
    EXPECT_EQ(VarnelSyncSection::statusText(VarnelSyncStatus::failed("The server URL must start with http:// or https://."), us),
              "The server URL must start with http:// or https://.");
    EXPECT_EQ(VarnelSyncSection::statusText(VarnelSyncStatus::off(), us), "Not connected");
    EXPECT_EQ(VarnelSyncSection::statusText(VarnelSyncStatus::idle(), us), "Syncing…");
    EXPECT_EQ(VarnelSyncSection::statusText(VarnelSyncStatus::syncing(), us), "Syncing…");
}

TEST(VarnelSyncSection, SavesTheURLAndTheTokenAndShowsTheConnection) {
    PaneFixture f;
    f.setTasks([](TaskIntegrationConfig& t) { t.varnelServerURL = "http://tasks.lan:7878"; });
    auto module = f.makeModule();
    VarnelSyncSection section(f.config, module);
    ASSERT_TRUE(waitUntil([&] { return !section.isReadingKeyring(); }));
    EXPECT_EQ(section.serverField()->text(), "http://tasks.lan:7878");
    EXPECT_FALSE(section.hasToken());
    EXPECT_EQ(subtitle(section.connectionRow()), "No token saved.");
    EXPECT_EQ(section.connectionRow()->icon()->name(), "network");
    EXPECT_TRUE(section.removeButton()->isHidden());
    EXPECT_FALSE(section.saveButton()->isEnabled());
    EXPECT_FALSE(section.syncNowButton()->isEnabled());
    EXPECT_EQ(subtitle(section.syncRow()), "Not connected");

    // White space at the ends is no change; anything else is.
    QTest::keyClicks(section.serverField()->field(), "  ");
    EXPECT_FALSE(section.saveButton()->isEnabled());
    section.serverField()->field()->selectAll();
    QTest::keyClicks(section.serverField()->field(), " http://tasks.lan:7879 ");
    EXPECT_TRUE(section.saveButton()->isEnabled());
    QTest::keyClick(section.serverField()->field(), Qt::Key_Return);
    EXPECT_EQ(f.config.config().tasks.varnelServerURL, "http://tasks.lan:7879");
    EXPECT_FALSE(section.hasToken());

    // A token of white space only still enables Save and hands the module the trimmed (empty) token.
    QTest::keyClicks(section.tokenField()->field(), "   ");
    EXPECT_TRUE(section.saveButton()->isEnabled());
    QTest::mouseClick(section.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(section.isWritingKeyring());
    EXPECT_EQ(subtitle(section.connectionRow()), "Saving in the keyring…");
    ASSERT_TRUE(waitUntil([&] { return !section.isWritingKeyring(); }));
    EXPECT_EQ(awaitSecret([&](QObject* c, auto done) { module->readVarnelToken(c, done); }), QString());
    EXPECT_TRUE(section.hasToken());
    EXPECT_EQ(section.tokenField()->text(), "");
    EXPECT_EQ(section.tokenField()->field()->placeholder(), "Saved in the keyring");
    EXPECT_EQ(subtitle(section.connectionRow()), "Token saved in the keyring.");
    EXPECT_EQ(section.connectionRow()->icon()->name(), "network"); // no sync has answered yet
    EXPECT_FALSE(section.removeButton()->isHidden());
    // Sync Now follows the field's text, saved or not.
    EXPECT_TRUE(section.syncNowButton()->isEnabled());
    section.serverField()->field()->clear();
    QTest::keyClicks(section.serverField()->field(), "h");
    EXPECT_TRUE(section.syncNowButton()->isEnabled());

    section.removeToken();
    ASSERT_TRUE(waitUntil([&] { return !section.isWritingKeyring(); }));
    EXPECT_FALSE(awaitSecret([&](QObject* c, auto done) { module->readVarnelToken(c, done); }));
    EXPECT_FALSE(section.hasToken());
    EXPECT_EQ(subtitle(section.connectionRow()), "No token saved.");
    EXPECT_TRUE(section.removeButton()->isHidden());
    EXPECT_FALSE(section.syncNowButton()->isEnabled());
}

TEST(VarnelSyncSection, TheConnectionMarkFollowsTheLastSync) {
    const ExpectedLog varnelSyncFailed(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"),
                                       QStringLiteral("Varnel sync failed"));
    PaneFixture f;
    auto online = std::make_shared<bool>(false);
    auto module = f.makeModule([online](const VarnelHTTPRequest&, auto done) {
        if (*online) done(VarnelHTTPResponse{true, 200, R"({"tasks":[],"nextSince":0,"more":false})"});
        else done(failure(QStringLiteral("Connection refused")));
    });
    ASSERT_TRUE(saveVarnelToken(*module, "tok"));
    module->apply([] {
        TaskIntegrationConfig c;
        c.enabled = true;
        c.apiPort = 0;
        c.varnelServerURL = "http://tasks.lan:7878";
        return c;
    }());
    module->activate();
    f.setTasks([](TaskIntegrationConfig& t) { t.varnelServerURL = "http://tasks.lan:7878"; });
    VarnelSyncSection section(f.config, module);
    ASSERT_TRUE(waitUntil([&] { return !section.isReadingKeyring(); }));
    ASSERT_TRUE(section.hasToken());
    auto waitFor = [&](VarnelSyncStatus::Kind kind) {
        return QTest::qWaitFor([&] { return module->varnelStatus().kind == kind; }, 5000);
    };
    struct Step {
        bool online;
        VarnelSyncStatus::Kind kind;
        const char* icon;
    };
    for (const Step& step : {Step{false, VarnelSyncStatus::Kind::failed, "exclamationmark.triangle.fill"},
                             Step{true, VarnelSyncStatus::Kind::synced, "checkmark.circle.fill"},
                             Step{false, VarnelSyncStatus::Kind::failed, "exclamationmark.triangle.fill"}}) {
        *online = step.online;
        QTest::mouseClick(section.syncNowButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor(step.kind)) << step.icon;
        EXPECT_EQ(section.connectionRow()->icon()->name(), step.icon);
        if (!step.online) {
            EXPECT_EQ(subtitle(section.syncRow()), "Connection refused");
        }
    }
    module->deactivate();
}

TEST(VarnelSyncSection, KeyringRefusalsAreShownAndKeepTheState) {
    PaneFixture f;
    auto module = f.makeModule();
    ASSERT_TRUE(saveVarnelToken(*module, "old"));
    VarnelSyncSection section(f.config, module);
    ASSERT_TRUE(waitUntil([&] { return !section.isReadingKeyring(); }));
    ASSERT_TRUE(section.hasToken());
    f.secrets->unavailable = true;
    QTest::keyClicks(section.tokenField()->field(), "new-token");
    const auto written = [&] { return waitUntil([&] { return !section.isWritingKeyring(); }); };
    section.save();
    ASSERT_TRUE(written());
    EXPECT_EQ(subtitle(section.connectionRow()), "The keyring refused the token");
    EXPECT_EQ(section.tokenField()->text(), "new-token");
    EXPECT_TRUE(section.hasToken());
    section.removeToken();
    ASSERT_TRUE(written());
    EXPECT_EQ(subtitle(section.connectionRow()), "The keyring refused to remove the token");
    EXPECT_TRUE(section.hasToken());
    // Saving only the URL leaves the message.
    section.tokenField()->setText(QString());
    section.save();
    ASSERT_TRUE(written());
    EXPECT_EQ(subtitle(section.connectionRow()), "The keyring refused to remove the token");
    // A locked keyring says how to get past it.
    f.secrets->unavailable = false;
    f.secrets->writeError = PlatformError{PlatformError::Kind::timedOut, "The secret store", "The keyring does not answer."};
    section.removeToken();
    ASSERT_TRUE(written());
    EXPECT_EQ(subtitle(section.connectionRow()), "Unlock the keyring to use Varnel sync.");
    EXPECT_TRUE(section.hasToken());
    f.secrets->writeError.reset();
    section.removeToken();
    ASSERT_TRUE(written());
    EXPECT_EQ(subtitle(section.connectionRow()), "No token saved.");
}

TEST(TasksPane, VarnelBlockOnlyWithATaskModule) {
    PaneFixture f;
    TasksPane without(f.config, nullptr, f.pasteboard);
    EXPECT_EQ(without.findChild<VarnelSyncSection*>(), nullptr);
    TasksPane with(f.config, f.makeModule(), f.pasteboard);
    EXPECT_NE(with.findChild<VarnelSyncSection*>(), nullptr);
}
