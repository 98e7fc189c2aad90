#include "ModuleSections.h"
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "AITextProcessing/AIErrorPanel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Logging.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeModule.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SiteAddressCases.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

ShortcutBinding binding(const QString& id, const QString& moduleId, quint16 key) {
    return ShortcutBinding{id, moduleId, id, key, ModifierSet::leftControl, ModifierMatchStrategy::exact};
}

// A coordinator over fake modules (one per module id) and a configuration in a temporary folder.
struct CoordinatorFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    QHash<QString, std::shared_ptr<FakeModule>> fakes;
    QStringList events;
    QStringList copied;
    QList<QUrl> opened;
    QList<bool> keyboardTools; // every call that switched the keyboard tools' supervisors
    bool whatsAppInstalled = false;
    HaldenHUD display; // the rows' outcomes
    std::unique_ptr<ModuleCoordinator> coordinator;

    explicit CoordinatorFixture(const std::function<void(HaldenConfig&)>& setUp = {}) {
        HaldenConfig c = config.config();
        if (setUp) setUp(c);
        config.setConfig(c);
        ModuleCoordinator::Environment env;
        env.openURL = [this](const QUrl& url) { opened.append(url); return true; };
        env.hasSchemeHandler = [this](const QString&) { return whatsAppInstalled; };
        env.copyText = [this](const QString& text) { copied.append(text); };
        env.recordEvent = [this](const QString& name) { events.append(name); };
        env.setKeyboardToolsEnabled = [this](bool enabled) { keyboardTools.append(enabled); };
        env.hud = &display;
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [this](const QString& id) {
                auto m = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
                // Distinct combinations per module: window management has Ctrl+A and Ctrl+S.
                quint16 index = 0;
                while (ModuleTable::rows()[index].id != id) ++index;
                m->bindings = {binding(id + ".one", id, 2 * index), binding(id + ".two", id, 2 * index + 1)};
                CommandItem item;
                item.id = id + ".item";
                item.moduleId = id;
                m->items = {item};
                fakes.insert(id, m);
                return m;
            },
            env);
    }
    QStringList logOf(const QString& prefix) const {
        QStringList out;
        for (const QString& line : *log)
            if (line.startsWith(prefix)) out << line.mid(prefix.size());
        return out;
    }
    void post(const QString& moduleId, const QString& actionId) {
        NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                          {{"moduleId", moduleId}, {"actionId", actionId}});
    }
};

void disableEverySection(HaldenConfig& c) {
    c.windowManagement.enabled = c.clipboard.enabled = c.applicationLauncher.enabled = c.aiProcessing.enabled = false;
    c.github.enabled = c.whatsapp.enabled = c.obsidian.enabled = c.betterDisplay.enabled = false;
    c.homeAssistant.enabled = c.reachy.enabled = c.yourls.enabled = c.timeTracking.enabled = false;
    c.shortcuts.enabled = c.tasks.enabled = c.transcription.enabled = c.typingSimulator.enabled = false;
    c.textCleanup.enabled = c.routine.enabled = c.modes.enabled = c.keyboard.enabled = false;
}

} // namespace

TEST(ModuleCoordinator, WithEverySectionOffOnlyTheAlwaysOnModulesActivate) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(f.logOf("activate:"), (QStringList{"commandPalette", "downloadsPaste", "timer", "systemSettings"}));
    EXPECT_EQ(f.logOf("shortcuts:"), (QStringList{"commandPalette", "downloadsPaste", "timer", "systemSettings"}));
    QStringList ids;
    for (const auto& m : f.coordinator->modules()) ids << m->id();
    QStringList expected;
    for (const auto& row : ModuleTable::rows()) expected << row.id;
    EXPECT_EQ(ids, expected);

    QStringList items;
    for (const CommandItem& item : f.coordinator->gatherAllItems()) items << item.id;
    EXPECT_EQ(items, (QStringList{"downloadsPaste.item", "timer.item", "systemSettings.item", "quorlin.settings"}));

    const auto& registered = f.coordinator->shortcutRegistry().bindings();
    EXPECT_TRUE(registered.contains("timer.one"));
    EXPECT_FALSE(registered.contains("github.one"));
    EXPECT_TRUE(registered.contains("quorlin.openSettings"));
    f.coordinator->stop();
    EXPECT_EQ(f.logOf("deactivate:"), (QStringList{"commandPalette", "downloadsPaste", "timer", "systemSettings"}));
}

TEST(ModuleCoordinator, EnabledModulesActivateInTableOrder) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.tasks.enabled = c.windowManagement.enabled = c.textCleanup.enabled = true;
    });
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(f.logOf("activate:"), (QStringList{"windowManagement", "commandPalette", "downloadsPaste", "timer",
                                                 "systemSettings", "tasks", "textCleanup"}));
}

TEST(ModuleCoordinator, ModuleShortcutsRecordTheirUseAndReachTheModule) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    f.coordinator->shortcutRegistry().executeHandler("timer.two");
    EXPECT_EQ(f.events, QStringList{"shortcut.timer.two"});
    EXPECT_EQ(f.logOf("handle:"), QStringList{"timer:timer.two"});

    int settingsOpened = 0;
    f.coordinator->onShowSettings = [&] { ++settingsOpened; };
    f.coordinator->shortcutRegistry().executeHandler("quorlin.openSettings");
    EXPECT_EQ(settingsOpened, 1);
    const ShortcutBinding openSettings = f.coordinator->shortcutRegistry().bindings().value("quorlin.openSettings");
    EXPECT_EQ(openSettings.keyCode, quint16(43));
    EXPECT_EQ(openSettings.modifiers, ModifierSet::command | ModifierSet::option);
    EXPECT_EQ(openSettings.matchStrategy, ModifierMatchStrategy::sideAgnostic);
}

TEST(ModuleCoordinator, AIErrorsAndTheChatOpenAIProcessing) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    QList<SettingsSection> opened;
    int plainOpens = 0;
    f.coordinator->onShowSettings = [&] { ++plainOpens; };
    f.coordinator->onShowSettingsSection = [&](SettingsSection s) { opened.append(s); };
    ASSERT_TRUE(AIErrorPanel::shared().openSettingsHandler);
    AIErrorPanel::shared().openSettingsHandler(); // "Open Settings" in the No API Key panel
    f.post("quorlin", "settings.open.aiProcessing"); // the chat's button
    EXPECT_EQ(opened, (QList<SettingsSection>{SettingsSections::aiProcessing, SettingsSections::aiProcessing}));
    EXPECT_EQ(plainOpens, 0);
    f.post("quorlin", "settings.open");
    EXPECT_EQ(plainOpens, 1);
    f.coordinator->stop();
}

TEST(ModuleCoordinator, PaletteRoutingBuiltInActions) {
    RecordingHUDPresenter hud;
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    int settingsOpened = 0;
    f.coordinator->onShowSettings = [&] { ++settingsOpened; };

    f.post("calculator", "calculator.copy.42");
    EXPECT_EQ(f.copied, QStringList{"42"});
    EXPECT_EQ(hud.messages.last(), "Copied 42");
    EXPECT_EQ(f.events.last(), "palette.calculator.calculator.copy.42");

    // No action identifier: nothing at all, not even the usage event.
    const qsizetype eventsBefore = f.events.size();
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "calculator"}});
    EXPECT_EQ(f.events.size(), eventsBefore);

    f.post("calculator", "calculator.paste.1");
    EXPECT_EQ(f.copied.size(), 1);

    f.post("quorlin", "settings.open");
    EXPECT_EQ(settingsOpened, 1);

    // The generic lookup reaches a module whether or not it is enabled; an unknown module does nothing.
    f.post("clipboardManager", "clipboard.pasteMulti.A,B");
    f.post("nobody", "x");
    EXPECT_EQ(f.logOf("handle:"), QStringList{"clipboardManager:clipboard.pasteMulti.A,B"});
}

TEST(ModuleCoordinator, WhatsAppOpensTheAppOrTheWebPageWithAnEncodedNumber) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    f.post("whatsapp", "whatsapp.open.+49 170&x=1");
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0].scheme(), "https");
    EXPECT_EQ(f.opened[0].path(), "/send");
    EXPECT_EQ(f.opened[0].query(QUrl::FullyEncoded), "phone=%2B49%20170%26x%3D1");
    f.whatsAppInstalled = true;
    f.post("whatsapp", "whatsapp.open.12345");
    EXPECT_EQ(f.opened[1].toString(), "whatsapp://send?phone=12345");
}

TEST(ModuleCoordinator, WebSearchRoutesByTriggerSiteAndAddress) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        WebSearchSite ddg;
        ddg.id = "ddg";
        ddg.trigger = "dd";
        ddg.displayName = "DuckDuckGo";
        ddg.urlTemplate = "https://duckduckgo.com/?q={query}";
        WebSearchSite docs;
        docs.id = "docs";
        docs.trigger = "docs";
        docs.displayName = "Docs";
        docs.urlTemplate = "https://docs.example.test/";
        c.webSearch.sites = {ddg, docs};
    });
    startHeadless([&] { f.coordinator->start(); });
    f.post("webSearch", "web.open.DD.rust lang");
    f.post("webSearch", "web.open.nope.rust");
    f.post("webSearch", "web.openSite.docs");
    f.post("webSearch", "web.openSite.missing");
    f.post("webSearch", "web.openURL. https://example.test/a ");
    ASSERT_EQ(f.opened.size(), 4);
    EXPECT_EQ(f.opened[0].toString(QUrl::FullyEncoded), "https://duckduckgo.com/?q=rust%20lang");
    EXPECT_EQ(f.opened[1].host(), "www.google.com");
    EXPECT_EQ(f.opened[1].path(), "/search");
    EXPECT_EQ(f.opened[2].toString(), "https://docs.example.test/");
    EXPECT_EQ(f.opened[3].toString(), "https://example.test/a");

    // Fixed sites are palette items; search engines are not.
    QStringList items;
    for (const CommandItem& item : f.coordinator->gatherAllItems())
        if (item.moduleId == "webSearch") items << item.id + "|" + item.iconSystemName.value_or("");
    EXPECT_EQ(items, QStringList{"palette.webSite.docs|globe"});
}

// Every way a stored site address is opened (its shortcut, its palette row, a search through it) runs one check.
TEST(ModuleCoordinator, SiteAddressesOpenOnlyAsWebAddressesOnEveryPath) {
    for (const SiteAddressCase& c : siteAddressCases) {
        SCOPED_TRACE(c.address);
        CoordinatorFixture f([&](HaldenConfig& config) {
            disableEverySection(config);
            WebSearchSite fixed;
            fixed.id = "fixed";
            fixed.trigger = "fx";
            fixed.displayName = "Fixed";
            fixed.urlTemplate = QString::fromLatin1(c.address);
            fixed.keyCode = 3;
            WebSearchSite search;
            search.id = "search";
            search.trigger = "se";
            search.displayName = "Search";
            search.urlTemplate = QString::fromLatin1(c.address) + "{query}";
            config.webSearch.sites = {fixed, search};
        });
        RecordingHUDPresenter hud;
        startHeadless([&] { f.coordinator->start(); });
        hud.messages.clear(); // start-up's own reports (no global shortcuts here)
        ASSERT_TRUE(f.coordinator->shortcutRegistry().bindings().contains("webSearch.fixed"));
        f.coordinator->shortcutRegistry().executeHandler("webSearch.fixed");
        f.post("webSearch", "web.openSite.fixed");
        f.post("webSearch", "web.open.se.q");
        if (c.refusal) {
            EXPECT_TRUE(f.opened.isEmpty()) << f.opened.value(0).toString().toStdString();
            EXPECT_EQ(hud.messages, QStringList(3, QString::fromUtf8(c.refusal)));
        } else {
            EXPECT_TRUE(hud.messages.isEmpty()) << hud.messages.join(" | ").toStdString();
            const QUrl site(QString::fromLatin1(c.address));
            EXPECT_EQ(f.opened, (QList<QUrl>{site, site, QUrl(site.toString() + "q")}));
        }
        f.coordinator->stop();
    }
}

TEST(ModuleCoordinator, GitHubCommitStagesCommitsAndPushes) {
    QTemporaryDir dir;
    auto git = [](const QString& folder, const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start("git", args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString remote = dir.filePath("remote.git"), repo = dir.filePath("repo");
    QDir().mkpath(remote);
    QDir().mkpath(repo);
    git(remote, {"init", "-q", "--bare"});
    git(repo, {"init", "-q"});
    git(repo, {"config", "user.email", "t@example.test"});
    git(repo, {"config", "user.name", "Test"});
    git(repo, {"remote", "add", "origin", remote});
    writeFileBytes(repo + "/a.txt", "one");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-qm", "first"});
    git(repo, {"push", "-q", "-u", "origin", "HEAD"});

    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    writeFileBytes(repo + "/b.txt", "two");
    f.post("github", "github.commit." + repo);
    ASSERT_TRUE(waitUntil([&] { return git(remote, {"log", "-1", "--format=%s"}) == "Update"; }, 20000));
    writeFileBytes(repo + "/c.txt", "three");
    f.post("github", "github.commit." + repo + "\nFix the thing");
    ASSERT_TRUE(waitUntil([&] { return git(remote, {"log", "-1", "--format=%s"}) == "Fix the thing"; }, 20000));

    // Staging in a folder that is no repository ends the chain.
    f.post("github", "github.commit." + dir.filePath("nothing") + "\nNever");
    QTest::qWait(500);
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s"}), "Fix the thing");
}

TEST(ModuleCoordinator, ReloadIsDebouncedAndTheTwoDebouncersAreIndependent) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.windowManagement.enabled = true;
    });
    startHeadless([&] { f.coordinator->start(); });
    f.log->clear();
    QElapsedTimer sinceLastChange;
    for (int i = 0; i < 3; ++i) {
        HaldenConfig c = f.config.config();
        c.general.cheatSheetHoldDelay = 1.0 + i;
        f.config.setConfig(c);
        sinceLastChange.start();
        if (i < 2) QTest::qWait(100);
    }
    ASSERT_TRUE(waitUntil([&] { return !f.logOf("shortcuts:").isEmpty(); }, 3000));
    EXPECT_GE(sinceLastChange.elapsed(), 395);
    QTest::qWait(600);
    EXPECT_EQ(f.logOf("shortcuts:"), QStringList{"windowManagement"});

    // An overrides change right after a configuration change cancels neither pass.
    f.log->clear();
    HaldenConfig c = f.config.config();
    c.general.cheatSheetHoldDelay = 4.0;
    f.config.setConfig(c);
    QTest::qWait(100);
    f.config.setShortcutOverrides({binding("windowManagement.one", "windowManagement", 7)});
    ASSERT_TRUE(waitUntil([&] { return f.coordinator->shortcutRegistry().bindings().value("windowManagement.one").keyCode == 7; }, 3000));
    ASSERT_TRUE(waitUntil([&] { return !f.logOf("shortcuts:").isEmpty(); }, 3000));
    QTest::qWait(600);
    EXPECT_EQ(f.logOf("shortcuts:"), QStringList{"windowManagement"});
    // The configuration pass laid the stored override over the bindings it registered afresh.
    EXPECT_EQ(f.coordinator->shortcutRegistry().bindings().value("windowManagement.one").keyCode, quint16(7));
}

TEST(ModuleCoordinator, KeyboardFlagSwitchesTheKeyboardToolsAtStartAndOnEveryReload) {
    CoordinatorFixture f([](HaldenConfig& c) { c.keyboard.enabled = true; });
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(f.keyboardTools, QList<bool>{true});
    HaldenConfig c = f.config.config();
    c.keyboard.enabled = false;
    f.config.setConfig(c);
    f.coordinator->runConfigReloadPass();
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.keyboardTools, (QList<bool>{true, false, false}));
}

TEST(ModuleCoordinator, ReloadKeepsShortcutsOfSwitchedOffModulesOff) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.windowManagement.enabled = true;
    });
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_TRUE(f.coordinator->shortcutRegistry().bindings().contains("windowManagement.one"));
    HaldenConfig c = f.config.config();
    c.windowManagement.enabled = false;
    f.config.setConfig(c);
    f.coordinator->runConfigReloadPass();
    f.fakes["windowManagement"]->setEnabled(false); // the module's own switch follows its section elsewhere
    f.coordinator->runConfigReloadPass();
    EXPECT_FALSE(f.coordinator->shortcutRegistry().bindings().contains("windowManagement.one"));
    EXPECT_FALSE(f.coordinator->shortcutRegistry().bindings().contains("aiTextProcessing.one"));
    EXPECT_FALSE(f.coordinator->shortcutRegistry().bindings().contains("applicationLauncher.one"));
}

TEST(ModuleCoordinator, WritingToolsSwitchWithTheirOwnOverrides) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    ShortcutBinding mine = binding("textCleanup.one", "textCleanup", 9);
    ShortcutBinding other = binding("typingSimulator.one", "typingSimulator", 9);
    f.config.setShortcutOverrides({mine, other});
    HaldenConfig c = f.config.config();
    c.textCleanup.enabled = true;
    f.config.setConfig(c);
    f.coordinator->runConfigReloadPass();
    const auto bindings = f.coordinator->shortcutRegistry().bindings();
    EXPECT_EQ(bindings.value("textCleanup.one").keyCode, quint16(9));
    EXPECT_FALSE(bindings.contains("typingSimulator.one"));
    f.log->clear();
    f.coordinator->runConfigReloadPass();
    EXPECT_TRUE(f.logOf("shortcuts:textCleanup").isEmpty());
    c.textCleanup.enabled = false;
    f.config.setConfig(c);
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.logOf("deactivate:"), QStringList{"textCleanup"});
    EXPECT_FALSE(f.coordinator->shortcutRegistry().bindings().contains("textCleanup.one"));
}

#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeGlobalHotKeys.h"

namespace {
// Global hot keys of the test, in the shared platform registry while it lives.
struct InstalledFakeHotKeys {
    std::shared_ptr<FakeGlobalHotKeys> hotKeys = std::make_shared<FakeGlobalHotKeys>();
    InstalledFakeHotKeys() { PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys); }
    ~InstalledFakeHotKeys() { PlatformRegistry::shared().reset<GlobalHotKeys>(); }
};
} // namespace

TEST(ModuleCoordinator, BoundShortcutsBecomeHotKeysThatReachTheirModules) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    InstalledFakeHotKeys fake;
    RecordingHUDPresenter hud;
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.windowManagement.enabled = true;
    });
    fake.hotKeys->heldElsewhere.insert({1, FakeGlobalHotKeys::kinds(ModifierSet::leftControl.rawValue)});
    startHeadless([&] { f.coordinator->start(); });

    const quint16 control = ModifierSet::leftControl.rawValue;
    EXPECT_TRUE(fake.hotKeys->isInstalled(0, control));
    EXPECT_TRUE(fake.hotKeys->isInstalled(43, (ModifierSet::command | ModifierSet::option).rawValue));
    ASSERT_TRUE(fake.hotKeys->press(0, control));
    EXPECT_EQ(f.logOf("handle:windowManagement:"), QStringList{"windowManagement.one"});
    EXPECT_TRUE(f.events.contains("shortcut.windowManagement.one"));
    // A combination another application holds is reported once, in one sentence: the binding's name and keys, who
    // keeps them and where to choose others.
    EXPECT_EQ(hud.messages.count("windowManagement.two shortcut Ctrl+S won't work: applications use it for editing; "
                                 "choose another in Settings > Shortcuts."),
              1);

    // The palette and a shortcut recording each suspend every hot key until the last of them ends.
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    EXPECT_FALSE(fake.hotKeys->isInstalled(0, control));
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidBegin);
    NotificationCenter::shared().post(Notifications::paletteDidHide);
    EXPECT_FALSE(fake.hotKeys->isInstalled(0, control));
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
    EXPECT_TRUE(fake.hotKeys->isInstalled(0, control));

    f.coordinator->stop();
    EXPECT_FALSE(fake.hotKeys->isInstalled(0, control));
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    EXPECT_TRUE(f.coordinator->carbonHotkeyManager()->suspensions().active.isEmpty());
}

// No X display: one message for the session, never one "in use" per binding.
TEST(ModuleCoordinator, SessionWithoutGlobalShortcutsIsToldOnce) {
    const ExpectedLog noHotKeyHandler(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                      QStringLiteral("Failed to install Carbon event handler"));
    InstalledFakeHotKeys fake;
    fake.hotKeys->unavailable = true;
    RecordingHUDPresenter hud;
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.windowManagement.enabled = true;
    });
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(hud.messages, QStringList{"Global shortcut handling is not available on this system."});
    f.coordinator->stop();
}

TEST(ModuleCoordinator, PaletteShortcutAndSettingsShortcutFollowTheGeneralSection) {
    InstalledFakeHotKeys fake;
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.general.settingsShortcutKeyCode = 1;
        c.general.settingsShortcutModifiers = ModifierSet::leftShift;
    });
    f.fakes.clear();
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(f.coordinator->shortcutRegistry().bindings().value("quorlin.openSettings").keyCode, quint16(1));
    HaldenConfig c = f.config.config();
    c.general.settingsShortcutKeyCode.reset();
    c.general.settingsShortcutModifiers.reset();
    f.config.setConfig(c);
    f.coordinator->runConfigReloadPass();
    const ShortcutBinding openSettings = f.coordinator->shortcutRegistry().bindings().value("quorlin.openSettings");
    EXPECT_EQ(openSettings.keyCode, quint16(43));
    EXPECT_TRUE(fake.hotKeys->isInstalled(43, (ModifierSet::command | ModifierSet::option).rawValue));
    EXPECT_FALSE(fake.hotKeys->isInstalled(1, ModifierSet::leftShift.rawValue));

    // The palette toggle override: the stored key with the default Ctrl+Alt when no modifiers are stored.
    GeneralConfig general;
    EXPECT_FALSE(ModuleCoordinator::paletteToggleOverride(general).has_value());
    general.paletteShortcutKeyCode = 49;
    const auto override = ModuleCoordinator::paletteToggleOverride(general);
    ASSERT_TRUE(override.has_value());
    EXPECT_EQ(override->id, "palette.toggle");
    EXPECT_EQ(override->modifiers, ModifierSet::control | ModifierSet::option);
}

#include "HotkeyEngine/CheatSheetOverlay.h"
#include "HotkeyEngine/CheatSheetManager.h"
#include "HotkeyEngine/EventTapManager.h"

TEST(ModuleCoordinator, CheatSheetFollowsTheModifierHoldOnlyWhileSwitchedOn) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    EventTapManager* tap = f.coordinator->eventTapManager();
    ASSERT_NE(tap, nullptr);
    tap->onModifierHeld()(ModifierSet::leftControl);
    EXPECT_TRUE(tap->cheatSheetIsVisible());
    EXPECT_NE(f.coordinator->cheatSheetManager().overlay(), static_cast<CheatSheetOverlay*>(nullptr));
    tap->onModifierReleased()();
    EXPECT_FALSE(tap->cheatSheetIsVisible());

    // Groups are titled by module names, also for the application's own shortcuts.
    tap->onModifierHeld()(ModifierSet::leftOption);
    ASSERT_NE(f.coordinator->cheatSheetManager().overlay(), static_cast<CheatSheetOverlay*>(nullptr));
    QStringList titles;
    for (const CheatSheetGroup& g : f.coordinator->cheatSheetManager().overlay()->content()->groups()) titles << g.moduleName;
    EXPECT_TRUE(titles.contains("Quorlin")) << titles.join(", ").toStdString();
    for (const QString& title : titles) EXPECT_TRUE(title.front().isUpper()) << title.toStdString();
    tap->onModifierReleased()();

    f.config.updateConfig([](HaldenConfig& c) { c.general.enableCheatSheet = false; });
    f.coordinator->cheatSheetManager().dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tap->onModifierHeld()(ModifierSet::leftControl);
    EXPECT_FALSE(tap->cheatSheetIsVisible());
    f.coordinator->stop();
}

TEST(ModuleCoordinator, WebSitesWithAKeyGetAShortcutThatOpensThem) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        WebSearchSite docs;
        docs.id = "docs";
        docs.displayName = "Docs";
        docs.urlTemplate = "https://docs.example.test/";
        docs.keyCode = 2;
        WebSearchSite search;
        search.id = "search";
        search.displayName = "Search";
        search.urlTemplate = "https://search.example.test/?q={query}";
        c.webSearch.sites = {docs, search};
    });
    startHeadless([&] { f.coordinator->start(); });
    const auto bindings = f.coordinator->shortcutRegistry().bindings();
    ASSERT_TRUE(bindings.contains("webSearch.docs"));
    EXPECT_FALSE(bindings.contains("webSearch.search"));
    const ShortcutBinding docs = bindings.value("webSearch.docs");
    EXPECT_EQ(docs.moduleId, "webSearch");
    EXPECT_EQ(docs.modifiers, ModifierSet::control | ModifierSet::option | ModifierSet::command);
    EXPECT_EQ(docs.matchStrategy, ModifierMatchStrategy::sideAgnostic);
    f.coordinator->shortcutRegistry().executeHandler("webSearch.docs");
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl("https://docs.example.test/")});
    EXPECT_TRUE(f.events.isEmpty());
}

TEST(ModuleCoordinator, SeedingAtStartWritesOnceAndStartsNoReload) {
    CoordinatorFixture f([](HaldenConfig& c) {
        disableEverySection(c);
        c.windowManagement.enabled = true;
        c.aiProcessing.customActions.clear();
    });
    f.coordinator->builtInAIActions = [] {
        return QList<AIWiring::BuiltInTemplate>{{"ai.correct", "Correct", "", "p", OutputMode::replaceClipboard, 8, ModifierSet()},
                                                {"ai.explain", "Explain", "", "p", OutputMode::showPreview, 9, ModifierSet()}};
    };
    int changes = 0;
    QObject::connect(&f.config, &ConfigManager::configChanged, [&] { ++changes; });
    startHeadless([&] { f.coordinator->start(); });
    EXPECT_EQ(changes, 1);
    const auto actions = f.config.config().aiProcessing.customActions;
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].id, "ai.correct");
    EXPECT_TRUE(actions[1].promptForInput);
    f.log->clear();
    QTest::qWait(600);
    EXPECT_TRUE(f.logOf("shortcuts:").isEmpty()); // no reload pass followed
}

TEST(ModuleCoordinator, ReloadSwitchesIntegrationModulesAsTheirSectionsSay) {
    CoordinatorFixture f(disableEverySection);
    startHeadless([&] { f.coordinator->start(); });
    f.log->clear();
    // Off to on.
    f.config.updateConfig([](HaldenConfig& c) {
        c.whatsapp.enabled = c.shortcuts.enabled = c.yourls.enabled = c.timeTracking.enabled = true;
    });
    f.config.setShortcutOverrides({binding("yourls.one", "yourls", 30)});
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.logOf("activate:"), (QStringList{"whatsapp", "timeTracking", "shortcuts"}));
    EXPECT_EQ(f.coordinator->shortcutRegistry().bindings().value("yourls.one").keyCode, quint16(30));

    // Nothing changed: only the steps that run on every pass act (YOURLS re-registers, time tracking stays).
    f.log->clear();
    f.coordinator->runConfigReloadPass();
    EXPECT_TRUE(f.logOf("activate:").isEmpty());
    EXPECT_TRUE(f.logOf("deactivate:").isEmpty());
    EXPECT_EQ(f.logOf("shortcuts:"), QStringList{"yourls"});

    // A changed time-tracking section restarts the module; on to off stops the others.
    f.log->clear();
    f.config.updateConfig([](HaldenConfig& c) {
        c.timeTracking.baseURL = QStringLiteral("https://time.example.test");
        c.shortcuts.enabled = c.yourls.enabled = false;
    });
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.logOf("deactivate:"), (QStringList{"timeTracking", "shortcuts"}));
    EXPECT_EQ(f.logOf("activate:"), QStringList{"timeTracking"});
    EXPECT_FALSE(f.coordinator->shortcutRegistry().bindings().contains("yourls.one"));
}

TEST(ModuleCoordinator, GitHubAddressRoutes) {
    CoordinatorFixture f(disableEverySection);
    RecordingHUDPresenter shown(f.display);
    startHeadless([&] { f.coordinator->start(); });
    f.post("github", "github.open.https://github.com/example/repo");
    f.post("github", "github.open.not a url");
    f.post("github", "github.open-local./home/user/src/repo");
    f.post("github", "github.copyurl.https://github.com/example/repo.git");
    ASSERT_EQ(f.opened.size(), 2);
    EXPECT_EQ(f.opened[0].toString(), "https://github.com/example/repo");
    EXPECT_EQ(f.opened[1], QUrl::fromLocalFile("/home/user/src/repo"));
    EXPECT_EQ(f.copied, QStringList{"https://github.com/example/repo.git"});
    EXPECT_EQ(shown.messages, QStringList{"Copied https://github.com/example/repo.git"});
}

TEST(ModuleCoordinator, DebugLoggingDecidesWhetherOurDebugMessagesReachTheLog) {
    CoordinatorFixture f(disableEverySection);
    const QString logFile = f.folder.file("Logs/quorlin.log");
    Logging::installFileLog(logFile);
    startHeadless([&] { f.coordinator->start(); });
    const QLoggingCategory probe("com.quorlin.app.DebugProbe");
    const auto setDebug = [&](bool on) {
        f.config.updateConfig([on](HaldenConfig& c) { c.general.debugLogging = on; });
        f.coordinator->runConfigReloadPass();
    };
    setDebug(true);
    qCDebug(probe, "shown while on");
    setDebug(false);
    qCDebug(probe, "hidden while off");
    qCInfo(probe, "info while off");
    Logging::uninstallFileLog();
    const QByteArray written = readFileBytes(logFile);
    EXPECT_TRUE(written.contains("debug com.quorlin.app.DebugProbe: shown while on")) << written.toStdString();
    EXPECT_FALSE(written.contains("hidden while off"));
    EXPECT_TRUE(written.contains("info while off"));
    Logging::setDebugLogging(true); // as the tests found it
}
