// The coordinator with the Obsidian, settings and Apple Shortcuts modules over fake services.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "CommandPalette/Tools/ShortcutsModule.h"
#include "CommandPalette/Tools/SystemSettingsModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAppleShortcuts.h"
#include "Support/FakeDesktopSettings.h"
#include "Support/FakeSystemSwitches.h"
#include "Support/FakeWorkspace.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order: the coordinator goes first, while the fakes, the
// detector and the CLI its modules use still exist. Keep it declared last, and folder first, since
// config and detector take its path.
struct ToolsCoordinator {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSystemSwitches> switches = std::make_shared<FakeSystemSwitches>();
    std::shared_ptr<FakeDesktopSettings> settings = std::make_shared<FakeDesktopSettings>();
    std::shared_ptr<FakeAppleShortcuts> shortcuts = std::make_shared<FakeAppleShortcuts>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    // No path comes back for the tool, so the vaults have to be found through the temporary folder
    // handed to the detector.
    ObsidianCLI cli{[] { return std::optional<QString>(); }};
    ObsidianVaultDetector detector{ObsidianVaultDetector::Locations{{}, {folder.path()}}, &cli};
    std::unique_ptr<ModuleCoordinator> coordinator;

    ToolsCoordinator() {
        // The .obsidian subfolder is what makes a folder an Obsidian vault; without it Garden
        // would be a plain folder with a note.
        QDir().mkpath(folder.file(QStringLiteral("Garden/.obsidian")));
        writeFileBytes(folder.file(QStringLiteral("Garden/Plan.md")), "plan");
        // The sections are switched on in a copy and stored before the coordinator is built, so
        // its start already sees both enabled.
        HaldenConfig c = config.config();
        c.obsidian.enabled = true;
        c.shortcuts.enabled = true;
        config.setConfig(c);
        switches->put(SystemSwitch::darkMode, false);
        settings->panels.insert(QStringLiteral("sound"), {QStringLiteral("Speakers")});
        // One line of the listing, a name and its identifier in parentheses. The name becomes the
        // item's title and the identifier the end of its action id, "shortcuts.run.6F96...".
        shortcuts->output = QStringLiteral("Morning (6F9619FF-8B86-D011-B42D-00C04FC964FF)\n");
        // The registry is shared by the whole process, so the destructor has to take this entry
        // out again.
        PlatformRegistry::shared().set<Workspace>(workspace);

        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        // With no handler for a URL scheme, the first test expects a note to arrive at the
        // workspace as a file URL.
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        // The factory captures this and hands out &cli and &detector, so the fixture must stay
        // where it was constructed. Ids other than these three get no module.
        coordinator = std::make_unique<ModuleCoordinator>(config, [this](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id == SystemSettingsModule::moduleId) {
                SystemSettingsModule::Dependencies d;
                d.switches = [this] { return switches; };
                d.settings = [this] { return settings; };
                d.showSuccess = d.showError = [](const QString&) {};
                return std::make_shared<SystemSettingsModule>(d);
            }
            if (id == ShortcutsModule::moduleId) {
                ShortcutsModule::Dependencies d;
                d.tool = [this] { return shortcuts; };
                return std::make_shared<ShortcutsModule>(d);
            }
            if (id == ObsidianModule::moduleId) {
                ObsidianModule::Dependencies d;
                d.cli = &cli;
                d.detector = &detector;
                return std::make_shared<ObsidianModule>(d);
            }
            return nullptr;
        }, env);
    }
    ~ToolsCoordinator() {
        // Stopping comes before the reset, so the modules shut down while the workspace is still
        // registered.
        coordinator->stop();
        PlatformRegistry::shared().reset<Workspace>();
    }
};

TEST(PaletteToolsWiring, ModulesFillThePaletteAndTheirItemsReachThem) {
    ToolsCoordinator w;
    // The spy is attached before the start, so refreshes sent during it count too.
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);
    startHeadless([&] { w.coordinator->start(); });
    ASSERT_TRUE(w.coordinator->moduleAs<ObsidianModule>(ObsidianModule::moduleId) && w.coordinator->moduleAs<SystemSettingsModule>(SystemSettingsModule::moduleId) && w.coordinator->moduleAs<ShortcutsModule>(ShortcutsModule::moduleId));
    // The modules fill in at their own pace, hence the polling. The switch starts at false, so its
    // item offers "On"; Plan.md is listed without its suffix.
    ASSERT_TRUE(waitUntil([&] {
        QStringList titles;
        for (const CommandItem& item : w.coordinator->gatherAllItems()) titles << item.title;
        return titles.contains("Turn Dark Mode On") && titles.contains("Sound") && titles.contains("Morning") && titles.contains("Plan");
    }));
    EXPECT_GE(refreshes.count(), 2); // the settings index, the toggle states, the shortcuts listing

    // Posted as the palette would do it, so the routing by moduleId is tested along with the
    // module's own handling of the action id.
    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "systemSettings"}, {"actionId", "systemSettings.toggle.darkMode"}});
    ASSERT_TRUE(waitUntil([&] { return w.switches->read(SystemSwitch::darkMode) == true; }));
    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "systemSettings"}, {"actionId", "systemSettings.open.com.apple.Sound-Settings.extension"}});
    // Checked without waiting: the panel has to be open by the time post() returns.
    EXPECT_EQ(w.settings->opened, QStringList{QStringLiteral("sound")});

    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "shortcuts"}, {"actionId", "shortcuts.run.6F9619FF-8B86-D011-B42D-00C04FC964FF"}});
    // The list is read under the fake's mutex because the run may be recorded on another thread.
    ASSERT_TRUE(waitUntil([&] { QMutexLocker lock(&w.shortcuts->mutex); return !w.shortcuts->ran.isEmpty(); }));

    const QString note = w.folder.file(QStringLiteral("Garden/Plan.md"));
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "obsidian"}, {"actionId", "obsidian.open." + note}});
    ASSERT_FALSE(w.workspace->opened.isEmpty());
    EXPECT_EQ(w.workspace->opened.last(), QUrl::fromLocalFile(note));
}

} // namespace

namespace {

// The Obsidian section reaches the module with the reload pass: the next index is of the vault chosen there.
TEST(PaletteToolsWiring, AChangedObsidianSectionReachesTheModule) {
    ToolsCoordinator w;
    QDir().mkpath(w.folder.file(QStringLiteral("Orchard/.obsidian")));
    writeFileBytes(w.folder.file(QStringLiteral("Orchard/Idea.md")), "idea");
    startHeadless([&] { w.coordinator->start(); });
    const auto obsidian = w.coordinator->moduleAs<ObsidianModule>(ObsidianModule::moduleId);
    ASSERT_TRUE(obsidian);
    // Waiting for Garden first proves that the later change to Orchard comes from the new config
    // and not from the first index.
    ASSERT_TRUE(waitUntil([&] { return obsidian->vaultName() == QStringLiteral("Garden"); }));

    w.config.updateConfig([](HaldenConfig& c) { c.obsidian.preferredVault = QStringLiteral("Orchard"); });
    // Calling the pass directly keeps the test independent of when a config change would trigger
    // it; the module must hold the new section as soon as it returns.
    w.coordinator->runConfigReloadPass();
    EXPECT_EQ(obsidian->config(), w.config.config().obsidian);
    obsidian->rebuildIndex();
    ASSERT_TRUE(waitUntil([&] { return obsidian->vaultName() == QStringLiteral("Orchard"); }));
    // One file means that Garden's Plan is gone from the index; the assertion also guards the
    // access to element 0 below.
    ASSERT_EQ(obsidian->vaultFiles().size(), 1);
    EXPECT_EQ(obsidian->vaultFiles()[0].displayName, QStringLiteral("Idea"));
}

} // namespace
