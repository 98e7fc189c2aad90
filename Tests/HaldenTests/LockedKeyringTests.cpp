/*
 * Puts a secret store that blocks its callers in place of the keyring and checks that the main
 * thread goes on answering while panes, palette commands and services wait for their secrets. Both
 * tests take the same path: register the store, build the features on a temporary configuration,
 * start their reads and writes, check the waiting states, release the store, then wait for the
 * locked states. The waiting states can only be checked before the release, since they end with
 * it. The store also counts calls from the main thread, which must be zero at the end. The
 * registry is shared by the whole process, so each test finishes by taking its store out again.
 */
#include "CommandPalette/Integrations/GitHubModule.h"
#include "Halden/Feedback/FeedbackService.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "Halden/Settings/AI/AISetupModel.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/Advanced/FeedbackCard.h"
#include "Halden/Settings/Advanced/FeedbackConnection.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Settings/VarnelSyncSection.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Whether the main thread runs a queued call now, while the keyring holds its callers.
bool mainThreadAnswers() {
    // The queued connection matters: the caller is already on the main thread, so a direct call
    // would run at once and prove nothing. Queued, it runs only when the event loop gets to it.
    bool answered = false;
    QMetaObject::invokeMethod(qApp, [&] { answered = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return answered; });
}

// A keyring that does not answer (locked, waiting at its password prompt) holds up none of the integrations:
// opening each pane and running each palette command leaves the main thread answering while every read waits,
// nothing asks the keyring from the main thread, and once the keyring gives up each one says it is locked.
TEST(LockedKeyring, IntegrationPanesAndCommandsKeepTheMainThreadAnswering) {
    // Declared first, so it is destroyed last and still covers whatever the modules and panes log
    // while they are torn down.
    const ExpectedLog requestFailed(QStringLiteral("com.quorlin.app.YourlsModule"),
                                    QStringLiteral("YOURLS request failed"));
    // The test keeps its own pointer beside the registry's, because it has to release the store
    // later and read its counts. Registering comes before any module or pane is built, so none of
    // them can pick up another store.
    auto keyring = std::make_shared<BlockingSecretStore>();
    PlatformRegistry::shared().set<SecretStore>(keyring);
    auto pasteboard = std::make_shared<FakePasteboard>();
    pasteboard->setPlainText(QStringLiteral("https://example.com/page"));
    RecordingHUDPresenter hud;
    TemporaryAppFolder folder;
    QTemporaryDir data;
    FakeHTTPServer server; // gets no request: every one needs a secret first
    ConfigManager config(folder.path());
    // The addresses point at the fake server, so a request that went out without its secret would
    // show in the server's count, which is checked at the end.
    config.updateConfig([&](HaldenConfig& c) {
        c.homeAssistant.baseURL = server.url().toString();
        c.yourls.baseURL = server.url().toString();
        c.tasks.varnelServerURL = server.url().toString();
        c.github.projectDirectories = {};
    });

    GitHubModule::Dependencies gitHubDeps = GitHubModule::Dependencies::standard();
    // The cache goes to the temporary folder, so the test neither reads nor overwrites the
    // repository list of the account it runs under.
    gitHubDeps.cacheFile = data.filePath(QStringLiteral("github-repos.json"));
    auto gitHub = std::make_shared<GitHubModule>(gitHubDeps);
    gitHub->apply(GitHubConfig{.projectDirectories = {}});
    HomeAssistantModule::Dependencies haDeps = HomeAssistantModule::Dependencies::standard();
    auto homeAssistant = std::make_shared<HomeAssistantModule>(haDeps);
    homeAssistant->apply(config.config().homeAssistant);
    YourlsModule::Dependencies yourlsDeps;
    yourlsDeps.pasteboard = [&] { return pasteboard; };
    auto yourls = std::make_shared<YourlsModule>(yourlsDeps);
    yourls->apply(config.config().yourls);
    TaskIntegrationModule::Environment taskEnvironment;
    taskEnvironment.directory = data.filePath(QStringLiteral("tasks"));
    // Fails every request on the spot, so task sync needs no network. Its requests would not reach
    // the fake server either, so the request count below says nothing about them.
    taskEnvironment.transport = [](const VarnelHTTPRequest&, auto done) { done(failure(QStringLiteral("offline"))); };
    auto tasks = std::make_shared<TaskIntegrationModule>(taskEnvironment);

    GitHubPane gitHubPane(config, gitHub, [](const QString&, const QString&) { return std::optional<QString>(); },
                          QStringLiteral("/home/anna"));
    HomeAssistantPane homeAssistantPane(config, homeAssistant);
    YourlsPane yourlsPane(config, yourls);
    VarnelSyncSection varnelSection(config, tasks);
    for (QWidget* pane : std::initializer_list<QWidget*>{&gitHubPane, &homeAssistantPane, &yourlsPane, &varnelSection})
        pane->show();
    // The commands run after the panes are shown, so their reads come on top of those the panes
    // have already asked for.
    gitHub->activate();
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    homeAssistant->handleShortcut(QStringLiteral("toggle:light.hall"));
    yourls->handleShortcut(YourlsModule::shortenActionId);

    // The first read waits on the keyring worker, the others behind it; the main thread answers meanwhile.
    EXPECT_TRUE(keyring->waitForWaitingCalls(1));
    // Asked only once a call is known to be held. Earlier, the main thread could answer simply
    // because nothing had reached the keyring yet.
    EXPECT_TRUE(mainThreadAnswers());
    EXPECT_TRUE(gitHubPane.isReadingKeyring());
    EXPECT_TRUE(homeAssistantPane.isReadingKeyring());
    EXPECT_TRUE(yourlsPane.isReadingKeyring());
    EXPECT_TRUE(varnelSection.isReadingKeyring());
    EXPECT_EQ(gitHubPane.tokenField()->field()->placeholder(), TokenConnectionModel::readingPlaceholder);

    // The keyring gives up: every feature shows it is locked, and no request went out.
    keyring->release();
    // The answers come back one by one and in no promised order, so the wait covers all of them
    // together. The checks below then see final states, and the request count is read after the
    // fetch has ended.
    ASSERT_TRUE(waitUntil([&] {
        return !gitHubPane.isReadingKeyring() && !homeAssistantPane.isReadingKeyring() && !yourlsPane.isReadingKeyring() &&
               !varnelSection.isReadingKeyring() && hud.messages.contains("Unlock the keyring to use YOURLS.") &&
               hud.messages.contains("Unlock the keyring to use Home Assistant.") && !gitHub->isFetching();
    }));
    EXPECT_EQ(gitHubPane.tokenField()->field()->placeholder(), TokenConnectionModel::lockedPlaceholder);
    EXPECT_EQ(homeAssistantPane.tokenField()->field()->placeholder(), TokenConnectionModel::lockedPlaceholder);
    EXPECT_EQ(yourlsPane.signatureField()->field()->placeholder(), TokenConnectionModel::lockedPlaceholder);
    EXPECT_EQ(varnelSection.tokenField()->field()->placeholder(), "The keyring is locked");
    EXPECT_EQ(gitHubPane.connectionRow()->statusText(), "Unlock the keyring to use GitHub.");
    EXPECT_TRUE(gitHub->isKeyringLocked());
    // On failure the message lists the accounts that were asked for, which points to the feature
    // that made the call.
    EXPECT_EQ(keyring->mainThreadCalls, 0) << keyring->accountsAsked().join(", ").toStdString();
    EXPECT_EQ(server.requestCount(), 0);
    PlatformRegistry::shared().reset<SecretStore>();
}

// The same for the secrets of the suite itself: the task API token (read at activation, shown in the Tasks pane,
// made anew by Regenerate), the Varnel token's save, the feedback credential, the ChatGPT account and the AI
// providers' keys. Reads and writes wait on the keyring worker while every pane says it is asking the keyring; once
// the keyring gives up, each says it is locked and keeps what it held.
TEST(LockedKeyring, AccountPanesAndTokenWritesKeepTheMainThreadAnswering) {
    auto keyring = std::make_shared<BlockingSecretStore>();
    PlatformRegistry::shared().set<SecretStore>(keyring);
    auto pasteboard = std::make_shared<FakePasteboard>();
    RecordingHUDPresenter hud;
    TemporaryAppFolder folder;
    QTemporaryDir data;
    ConfigManager config(folder.path());
    // Two providers, because their secrets take different routes: the first belongs to the ChatGPT
    // account, while "claude" has a plain key, saved further down under the same id.
    config.updateConfig([&](HaldenConfig& c) {
        c.feedback.baseURL = QStringLiteral("https://feedback.example.com");
        c.aiProcessing.providers = {{ChatGPTAccount::providerId, "ChatGPT", AIProviderKind(AIProviderKind::chatGPT).endpointURL(), {"m"}, "m", true},
                                    {"claude", "Claude", AIProviderKind(AIProviderKind::claude).endpointURL(), {"m"}, "m", true}};
    });

    TaskIntegrationModule::Environment taskEnvironment;
    taskEnvironment.directory = data.filePath(QStringLiteral("tasks"));
    taskEnvironment.transport = [](const VarnelHTTPRequest&, auto done) { done(failure(QStringLiteral("offline"))); };
    // The port is 0 here and in the configuration applied below, so no fixed port is asked for and
    // the test cannot clash with a running copy.
    taskEnvironment.defaultAPIPort = 0;
    auto tasks = std::make_shared<TaskIntegrationModule>(taskEnvironment);
    tasks->apply([] {
        TaskIntegrationConfig c;
        c.enabled = true;
        c.apiPort = 0;
        return c;
    }());
    tasks->activate();
    TasksPane tasksPane(config, tasks, pasteboard);
    tasksPane.show();
    VarnelSyncSection varnelSection(config, tasks);
    // Saving a filled field makes this section wait on a write, where the first test had it wait
    // on a read.
    varnelSection.tokenField()->setText(QStringLiteral("device-token"));
    varnelSection.save();

    FeedbackService::Environment feedbackEnvironment;
    // Kept as a plain pointer, so the configuration must outlive the service; it does, being
    // declared earlier.
    feedbackEnvironment.config = &config;
    feedbackEnvironment.configureKit = [](std::optional<VododoziZer::FeedbackClient>) {};
    FeedbackService feedback(feedbackEnvironment);
    FeedbackCard feedbackCard(config, FeedbackConnection::over(feedback));
    feedback.start();

    ChatGPTSession session;
    ChatGPTAccount account(session, config);
    OpenRouterSignIn openRouter(config, KeychainManager::shared());
    AISetupModel setup(config, KeychainManager::shared(), account, openRouter);
    setup.appear();
    // Looks the tile up anew at each use, so the checks before and after the release each see the
    // tile of that moment. With no ChatGPT tile in the grid it returns an empty one.
    const auto chatGPTTile = [&] {
        for (const GridTile& tile : setup.gridTiles())
            if (tile.kind == AIProviderKind::chatGPT) return tile;
        return GridTile{};
    };
    // Three outcomes are told apart: empty while the write waits, then true or false once the
    // callback has run.
    std::optional<bool> keySaved;
    AIProviderConnection::saveKey(KeychainManager::shared(), QStringLiteral("sk-new"), QStringLiteral("claude"), &setup,
                                  [&](bool stored) { keySaved = stored; });

    EXPECT_TRUE(keyring->waitForWaitingCalls(1));
    EXPECT_TRUE(mainThreadAnswers());
    EXPECT_EQ(tasksPane.tokenState(), TasksPane::TokenState::reading);
    EXPECT_EQ(tasksPane.tokenText()->text(), "Reading the keyring…");
    // Called while the first read is still held: the text must change from reading to saving at
    // once, without waiting for that read to end.
    tasksPane.regenerateToken();
    EXPECT_EQ(tasksPane.tokenText()->text(), "Saving in the keyring…");
    tasksPane.copyToken();
    EXPECT_EQ(pasteboard->writes, 0) << "no token is known to copy";
    EXPECT_TRUE(varnelSection.isWritingKeyring());
    EXPECT_EQ(feedback.keyringState(), KeyringRead::State::reading);
    EXPECT_EQ(feedbackCard.tokenField()->field()->placeholder(), "Reading the keyring…");
    std::optional<FeedbackService::SaveResult> feedbackSaved;
    // The result comes through the callback, so this call too returns while the keyring is held.
    feedback.saveToken(QStringLiteral("feedback-token"), [&](FeedbackService::SaveResult r) { feedbackSaved = r; });
    EXPECT_EQ(account.keyringState(), KeyringRead::State::reading);
    EXPECT_EQ(setup.keysState(), KeyringRead::State::reading);
    EXPECT_EQ(setup.tileStatus(chatGPTTile()).text, "Reading the keyring…");
    // Tests that the optional is empty, meaning the callback has not run; the later check on
    // *keySaved tests the reported value.
    EXPECT_FALSE(keySaved);
    // Asked a second time because a new token and a feedback save have joined the queue since the
    // first check.
    EXPECT_TRUE(mainThreadAnswers());

    keyring->release();
    ASSERT_TRUE(waitUntil([&] {
        return tasksPane.tokenState() == TasksPane::TokenState::locked && !varnelSection.isWritingKeyring() &&
               feedbackSaved.has_value() && account.keyringState() == KeyringRead::State::locked &&
               setup.keysState() == KeyringRead::State::locked && keySaved.has_value();
    }));
    EXPECT_EQ(tasksPane.tokenText()->text(), "The keyring is locked");
    EXPECT_EQ(tasksPane.tokenRow()->label()->subtitleLabel()->text(), "Unlock the keyring to use the task API.");
    // Regenerate was pressed, but its write failed, so the new token must not be handed out as if
    // it had been kept.
    EXPECT_FALSE(tasks->apiToken()) << "no token the keyring did not store";
    EXPECT_TRUE(hud.messages.contains("Unlock the keyring to use the task API.")) << hud.messages.join(" | ").toStdString();
    EXPECT_EQ(varnelSection.keychainError(), "Unlock the keyring to use Varnel sync.");
    // The optional can be dereferenced here because the wait above ends the test unless a result
    // has arrived.
    EXPECT_EQ(*feedbackSaved, FeedbackService::SaveResult::keyringLocked);
    EXPECT_EQ(feedback.keyringState(), KeyringRead::State::locked);
    EXPECT_EQ(feedbackCard.tokenField()->field()->placeholder(), "The keyring is locked");
    EXPECT_FALSE(feedback.isAvailable());
    EXPECT_FALSE(account.email());
    EXPECT_EQ(setup.tileStatus(chatGPTTile()).text, "Keyring Locked") << "locked, not signed out";
    EXPECT_FALSE(*keySaved);
    EXPECT_EQ(keyring->mainThreadCalls, 0) << keyring->accountsAsked().join(", ").toStdString();
    // Stops the task module first, so the store is not taken away from under an active module.
    tasks->deactivate();
    PlatformRegistry::shared().reset<SecretStore>();
}

} // namespace
