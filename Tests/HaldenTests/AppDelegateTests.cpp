#include "Halden/App/AppDelegate.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Menu/MenuBarManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeModule.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

TEST(AppDelegate, StartsOnceAndSavesWhatModulesChangeWhileTheyDeactivate) {
    auto trust = std::make_shared<FakeAccessibilityTrust>();
    PlatformRegistry::shared().set<AccessibilityTrust>(trust);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    auto log = std::make_shared<QStringList>();
    AppDelegate delegate(config, [&](const QString& id) -> std::shared_ptr<HaldenModule> {
        if (id != "timer") return nullptr;
        auto timer = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
        timer->onDeactivate = [&] { config.updateConfig([](HaldenConfig& c) { c.general.cheatSheetHoldDelay = 4.2; }); };
        return timer;
    });
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.moduleCoordinator(), nullptr);
    ASSERT_NE(delegate.menuBarManager(), nullptr);
    EXPECT_EQ(*log, (QStringList{"activate:timer", "shortcuts:timer"}));
    // Accessibility missing: the modules are running before the prompt is shown.
    EXPECT_EQ(trust->prompts, 1);

    delegate.applicationWillTerminate();
    EXPECT_EQ(log->last(), "deactivate:timer");
    config.waitForBackgroundWrites();
    const QJsonObject saved = QJsonDocument::fromJson(readFileBytes(config.configFileURL())).object();
    EXPECT_EQ(saved.value("general").toObject().value("cheatSheetHoldDelay").toDouble(), 4.2);
    // A second quit does nothing more.
    delegate.applicationWillTerminate();
    EXPECT_EQ(log->count("deactivate:timer"), 1);
    PlatformRegistry::shared().reset<AccessibilityTrust>();
}
