#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/VarnelSyncSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A keyring that does not answer (locked, waiting at its password prompt) holds up none of the integrations:
// opening each pane and running each palette command leaves the main thread answering while every read waits,
// nothing asks the keyring from the main thread, and once the keyring gives up each one says it is locked.
TEST(LockedKeyring, IntegrationPanesAndCommandsKeepTheMainThreadAnswering) {
    auto keyring = std::make_shared<BlockingSecretStore>();
    PlatformRegistry::shared().set<SecretStore>(keyring);
    auto pasteboard = std::make_shared<FakePasteboard>();
    pasteboard->setPlainText(QStringLiteral("https://example.com/page"));
    RecordingHUDPresenter hud;
    TemporaryAppFolder folder;
    QTemporaryDir data;
    FakeHTTPServer server; // gets no request: every one needs a secret first
    ConfigManager config(folder.path());
    config.updateConfig([&](HaldenConfig& c) {
        c.homeAssistant.baseURL = server.url().toString();
        c.yourls.baseURL = server.url().toString();
        c.tasks.varnelServerURL = server.url().toString();
        c.github.projectDirectories = {};
    });

    GitHubModule::Dependencies gitHubDeps = GitHubModule::Dependencies::standard();
    gitHubDeps.projectDirectoriesProvider = [] { return QStringList(); };
    gitHubDeps.cacheFile = data.filePath(QStringLiteral("github-repos.json"));
    auto gitHub = std::make_shared<GitHubModule>(gitHubDeps);
    HomeAssistantModule::Dependencies haDeps = HomeAssistantModule::Dependencies::standard();
    haDeps.config = [&] { return config.config().homeAssistant; };
    auto homeAssistant = std::make_shared<HomeAssistantModule>(haDeps);
    YourlsModule::Dependencies yourlsDeps;
    yourlsDeps.pasteboard = [&] { return pasteboard; };
    yourlsDeps.baseURL = [&] { return config.config().yourls.baseURL; };
    auto yourls = std::make_shared<YourlsModule>(yourlsDeps);
    TaskIntegrationModule::Environment taskEnvironment;
    taskEnvironment.directory = data.filePath(QStringLiteral("tasks"));
    taskEnvironment.transport = [](const VarnelHTTPRequest&, auto done) { done(failure(QStringLiteral("offline"))); };
    auto tasks = std::make_shared<TaskIntegrationModule>(taskEnvironment);

    GitHubPane gitHubPane(config, gitHub, [](const QString&, const QString&) { return std::optional<QString>(); },
                          QStringLiteral("/home/anna"));
    HomeAssistantPane homeAssistantPane(config, homeAssistant);
    YourlsPane yourlsPane(config, yourls);
    VarnelSyncSection varnelSection(config, tasks);
    for (QWidget* pane : std::initializer_list<QWidget*>{&gitHubPane, &homeAssistantPane, &yourlsPane, &varnelSection})
        pane->show();
    gitHub->activate();
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    homeAssistant->handleShortcut(QStringLiteral("toggle:light.hall"));
    yourls->handleShortcut(YourlsModule::shortenActionId);

    // The first read waits on the keyring worker, the others behind it; the main thread answers meanwhile.
    EXPECT_TRUE(keyring->waitForWaitingCalls(1));
    bool answered = false;
    QMetaObject::invokeMethod(qApp, [&] { answered = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(gitHubPane.isReadingKeyring());
    EXPECT_TRUE(homeAssistantPane.isReadingKeyring());
    EXPECT_TRUE(yourlsPane.isReadingKeyring());
    EXPECT_TRUE(varnelSection.isReadingKeyring());
    EXPECT_EQ(gitHubPane.tokenField()->field()->placeholder(), TokenConnectionModel::readingPlaceholder);

    // The keyring gives up: every feature shows it is locked, and no request went out.
    keyring->release();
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
    EXPECT_EQ(keyring->mainThreadCalls, 0) << keyring->accountsAsked().join(", ").toStdString();
    EXPECT_EQ(server.requestCount(), 0);
    PlatformRegistry::shared().reset<SecretStore>();
}

} // namespace
