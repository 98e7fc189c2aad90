/*
 * Checks how settings panes and quick toggles become palette entries and what choosing one does.
 * SystemSettingsIndex turns the installed panels into pane items, and SystemSettingsModule puts
 * the toggles before them, folding a matching pane into its toggle. The module reads switch states
 * on a worker queue at activation and on palette shows, and calls onItemsLoaded when the entries
 * change. Tests wait for such a call, or, where none should come, drain the queue and process
 * events before checking. Toggle actions also run on that queue, while panes open directly within
 * handleShortcut.
 */
#include "CommandPalette/Tools/SystemSettingsIndex.h"
#include "CommandPalette/Tools/SystemSettingsModule.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/Linux/LinuxSystemSwitches.h"

#include "Support/FakeDesktopSettings.h"
#include "Support/FakeSystemSwitches.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

const QString wifiPane = QStringLiteral("com.apple.wifi-settings-extension");

TEST(SystemSettingsIndex, WithoutASettingsApplicationOnlyGeneralIsListed) {
    FakeDesktopSettings settings;
    settings.app = DesktopSettings::Application::none;
    // A panel is present on purpose: without an application it must not bring its pane in.
    settings.panels.insert(QStringLiteral("wifi"), {});
    const QList<CommandItem> items = SystemSettingsIndex::loadItems(settings);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, QStringLiteral("systemSettings.com.apple.systempreferences.GeneralSettings"));
    EXPECT_EQ(items[0].title, QStringLiteral("General"));
    EXPECT_EQ(items[0].subtitle, QStringLiteral("Settings"));
    // Shows that the panels were not even looked up, rather than looked up and filtered out.
    EXPECT_TRUE(settings.asked.isEmpty());
}

TEST(SystemSettingsIndex, ListsThePanesWhosePanelsAreInstalled) {
    FakeDesktopSettings settings;
    // Of these five keywords three remain: "wireless" repeats "Wireless" in another case, "
    // Hotspot " is trimmed and the empty one is dropped.
    settings.panels.insert(QStringLiteral("wifi"), {"Wi-Fi", "Wireless", "wireless", " Hotspot ", ""});
    settings.panels.insert(QStringLiteral("network"), {"Ethernet"});
    // An installed panel counts even with no keywords.
    settings.panels.insert(QStringLiteral("datetime"), {});
    const QList<CommandItem> items = SystemSettingsIndex::loadItems(settings);
    QStringList titles;
    for (const CommandItem& i : items) titles << i.title;
    // One panel can serve several panes: "network" yields both Network and VPN. General is listed
    // although no panel was put in for it.
    EXPECT_EQ(titles, (QStringList{"Wi-Fi", "Network", "VPN", "General", "Date & Time"}));
    EXPECT_EQ(items[0].actionId, QStringLiteral("systemSettings.open.") + wifiPane);
    EXPECT_EQ(items[0].alias, QStringLiteral("WiFi"));
    EXPECT_EQ(items[0].keywords, (QStringList{"Wi-Fi", "Wireless", "Hotspot"}));
    // A pane below General shows its parent in the subtitle, whereas General itself has plain
    // "Settings".
    EXPECT_EQ(items[4].subtitle, QStringLiteral("Settings › General"));
    EXPECT_EQ(settings.asked.count(QStringLiteral("network")), 1); // VPN and Network share the panel
}

TEST(SystemSettingsIndex, ActionIdentifiersNameTheirPaneWithoutAnchor) {
    using SystemSettingsIndex::paneIdentifier;
    // Everything from the question mark on is an anchor within the pane and is cut off.
    EXPECT_EQ(paneIdentifier(QStringLiteral("systemSettings.open.com.apple.Displays-Settings.extension?nightShiftSection")),
              QStringLiteral("com.apple.Displays-Settings.extension"));
    EXPECT_EQ(paneIdentifier(QStringLiteral("systemSettings.open.") + wifiPane), wifiPane);
    EXPECT_FALSE(paneIdentifier(QStringLiteral("systemSettings.toggle.wifi")));
    // The right prefix with nothing after it names no pane, so the result is empty rather than an
    // empty string.
    EXPECT_FALSE(paneIdentifier(QStringLiteral("systemSettings.open.")));
    // Comparison ignores case and the first spelling wins: "A" falls to "a" and "b" to "B", with
    // the order kept.
    EXPECT_EQ(SystemSettingsIndex::unique({"a", "B", "A", "b", "c"}), (QStringList{"a", "B", "c"}));
}

// Builds a pane item with the same id and action prefixes that the index uses, so the module can
// recognise the pane from its action. The identifier may carry an anchor.
CommandItem pane(const QString& title, const QString& identifier, const QStringList& keywords) {
    CommandItem item;
    item.id = QStringLiteral("systemSettings.") + identifier;
    item.title = title;
    item.actionId = QStringLiteral("systemSettings.open.") + identifier;
    item.keywords = keywords;
    return item;
}

TEST(SystemSettingsModule, TogglesComeFirstAndAbsorbTheirOwnPane) {
    const QList<CommandItem> settings{
        pane(QStringLiteral("Wi\u2011FI"), wifiPane, {"wireless network"}),             // same title, other case and hyphen
        pane(QStringLiteral("Bluetooth devices"), QStringLiteral("com.apple.BluetoothSettings"), {}), // another title
        pane(QStringLiteral("Sound"), QStringLiteral("com.apple.Sound-Settings.extension?output"), {}), // carries an anchor
        pane(QStringLiteral("Displays"), QStringLiteral("com.apple.Displays-Settings.extension"), {}),
    };
    // States are given for two toggles only; the other six are absent from the hash and thus
    // unknown.
    const QList<CommandItem> items = SystemSettingsModule::items({{QuickToggle::wifi, true}, {QuickToggle::mute, false}}, settings);
    // Eight toggles plus three of the four panes: the Wi-Fi pane has gone into its toggle.
    ASSERT_EQ(items.size(), 8 + 3);
    const CommandItem& wifi = items[0];
    EXPECT_EQ(wifi.id, QStringLiteral("systemSettings.toggle.wifi"));
    // The id doubles as the action, so choosing the entry hands handleShortcut the toggle's own
    // identifier.
    EXPECT_EQ(wifi.actionId, wifi.id);
    EXPECT_EQ(wifi.title, QStringLiteral("Turn Wi-Fi Off"));
    EXPECT_EQ(wifi.subtitle, QStringLiteral("Wi-Fi is on · Alt+Enter opens Settings"));
    EXPECT_EQ(wifi.alias, QStringLiteral("WiFi"));
    // The toggle's own keywords come first and those of the absorbed pane follow, so a search that
    // found the pane still finds the toggle.
    EXPECT_EQ(wifi.keywords, (QStringList{"wifi", "wireless", "internet", "wireless network"}));
    EXPECT_EQ(wifi.alternateActionId, QStringLiteral("systemSettings.open.") + wifiPane);
    EXPECT_EQ(items[1].subtitle, QStringLiteral("Status unknown · Alt+Enter opens Settings"));
    EXPECT_EQ(items[4].title, QStringLiteral("Mute Sound"));
    // Positions follow the order of the raw values, which puts keepAwake at 5 and hiddenFiles at
    // 7. Neither has a pane to open, so the alternate action and the Alt+Enter hint are both left
    // out.
    for (int keepAwakeOrHidden : {5, 7}) {
        EXPECT_FALSE(items[keepAwakeOrHidden].alternateActionId);
        EXPECT_EQ(items[keepAwakeOrHidden].subtitle, QStringLiteral("Status unknown"));
    }
    EXPECT_EQ(items[8].title, QStringLiteral("Bluetooth devices"));
    EXPECT_EQ(items[9].title, QStringLiteral("Sound"));
}

// A module on fake switches and a fake settings application, its toggle queue a private pool.
struct ModuleHarness {
    FakeSystemSwitches* switches = new FakeSystemSwitches;
    // Owns the object that switches points to. It has to be declared after switches, because
    // members are initialised in declaration order and this one reads that pointer.
    std::shared_ptr<FakeSystemSwitches> switchesOwner{switches};
    std::shared_ptr<FakeDesktopSettings> settings = std::make_shared<FakeDesktopSettings>();
    QThreadPool queue;
    QStringList successes, errors;
    int loads = 0;
    std::unique_ptr<SystemSettingsModule> module;

    ModuleHarness() {
        // A single thread makes queued toggles run one after another, which lets a test expect
        // their messages in a fixed order.
        queue.setMaxThreadCount(1);
        SystemSettingsModule::Dependencies deps;
        deps.switches = [this] { return switchesOwner; };
        deps.settings = [this] { return settings; };
        deps.showSuccess = [this](const QString& t) { successes << t; };
        deps.showError = [this](const QString& t) { errors << t; };
        // Waits between polls return at once, so a toggle that polls does not slow the tests.
        deps.sleep = [](int) {};
        deps.toggleQueue = &queue;
        module = std::make_unique<SystemSettingsModule>(deps);
        module->onItemsLoaded = [this] { ++loads; };
    }
    // Jobs on the queue use the fakes, so they must end before any member is destroyed.
    ~ModuleHarness() { queue.waitForDone(); }
};

TEST(SystemSettingsModule, ReadsStatesAtActivationAndOnPaletteShowsOnlyReportingChanges) {
    ModuleHarness h;
    h.switches->put(SystemSwitch::wifi, true);
    h.settings->panels.insert(QStringLiteral("wifi"), {"Hotspot"});
    h.module->activate();
    // The index and the states arrive separately, and each causes one call. Waiting for both
    // matters, as the checks below use results of each.
    ASSERT_TRUE(waitUntil([&] { return h.loads == 2; })); // the index and the states
    // Switches that were never put are missing from the hash; an unknown state is not stored as
    // false.
    EXPECT_EQ(h.module->toggleStates(), (QHash<QuickToggle, bool>{{QuickToggle::wifi, true}}));
    EXPECT_EQ(h.module->commandPaletteItems()[0].keywords.last(), QStringLiteral("Hotspot"));

    NotificationCenter::shared().post(Notifications::paletteDidShow);
    // An unchanged state gives no call to wait for, so the read is run to its end and its result
    // delivered before the count is compared.
    h.queue.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.loads, 2);
    h.switches->put(SystemSwitch::wifi, false);
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    ASSERT_TRUE(waitUntil([&] { return h.loads == 3; }));
    EXPECT_EQ(h.module->toggleStates().value(QuickToggle::wifi), false);

    h.module->deactivate();
    h.switches->put(SystemSwitch::wifi, true);
    // The switch did change, so a module still listening would raise the count to 4.
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    h.queue.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.loads, 3);
}

TEST(SystemSettingsModule, ASwitchWithoutAServiceOnThisSystemIsNotOffered) {
    ModuleHarness h;
    // Asks for the entries afresh on each call and cuts the prefix off, leaving raw values in
    // palette order.
    const auto toggleIds = [&] {
        QStringList ids;
        for (const CommandItem& item : h.module->commandPaletteItems())
            if (item.id.startsWith(SystemSettingsModule::togglePrefix)) ids << item.id.mid(SystemSettingsModule::togglePrefix.size());
        return ids;
    };
    // The module has not been activated, so no state has been read; toggles with unknown states
    // are still offered.
    EXPECT_EQ(toggleIds(), (QStringList{"wifi", "bluetooth", "darkMode", "nightShift", "mute", "keepAwake", "dockAutohide",
                                        "hiddenFiles"}));
    // Takes effect on the next request for entries, with no activation or reload between.
    h.switches->withoutBackend = {SystemSwitch::dockAutohide};
    EXPECT_EQ(toggleIds(),
              (QStringList{"wifi", "bluetooth", "darkMode", "nightShift", "mute", "keepAwake", "hiddenFiles"}));
    // The Linux switches have no dock to hide.
    EXPECT_FALSE(LinuxSystemSwitches::hasService(SystemSwitch::dockAutohide));
    // Asked of the Linux class itself, not of the fake, and without an instance.
    EXPECT_TRUE(LinuxSystemSwitches::hasService(SystemSwitch::keepAwake));
}

TEST(SystemSettingsModule, ADisplaySwitchThisDesktopLacksLeavesThePaletteOnceRead) {
    ModuleHarness h;
    const auto toggleIds = [&] {
        QStringList ids;
        for (const CommandItem& item : h.module->commandPaletteItems())
            if (item.id.startsWith(SystemSettingsModule::togglePrefix)) ids << item.id.mid(SystemSettingsModule::togglePrefix.size());
        return ids;
    };
    // A desktop with a colour scheme and no Night Light; Wi-Fi's service is not running either.
    h.switches->put(SystemSwitch::darkMode, false);
    h.switches->put(SystemSwitch::mute, false);
    h.module->activate();
    ASSERT_TRUE(waitUntil([&] { return h.loads == 2; }));
    // Only nightShift is gone. Wi-Fi, Bluetooth, keep awake and others could not be read either
    // and stay, so a missing state alone does not remove a toggle.
    EXPECT_EQ(toggleIds(), (QStringList{"wifi", "bluetooth", "darkMode", "mute", "keepAwake", "dockAutohide", "hiddenFiles"}));
    // Night Light installed meanwhile: the next palette shows it again.
    h.switches->put(SystemSwitch::nightShift, true);
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    // The third call comes from the newly readable Night Light state.
    ASSERT_TRUE(waitUntil([&] { return h.loads == 3; }));
    EXPECT_TRUE(toggleIds().contains("nightShift"));
}

TEST(SystemSettingsModule, FlipsATogglesAndSaysWhatHappened) {
    ModuleHarness h;
    h.switches->put(SystemSwitch::nightShift, false);
    h.switches->put(SystemSwitch::wifi, true);
    h.switches->failing.append(SystemSwitch::wifi);

    // Works without activation: the flip reads the current state itself, finds false and sets
    // true. The success message is the state text of the new state.
    h.module->handleShortcut(QStringLiteral("systemSettings.toggle.nightShift"));
    ASSERT_TRUE(waitUntil([&] { return !h.successes.isEmpty(); }));
    EXPECT_EQ(h.successes, QStringList{QStringLiteral("Night Light is on")});
    EXPECT_EQ(h.module->toggleStates().value(QuickToggle::nightShift), true);
    EXPECT_EQ(h.loads, 1);

    // A failing switch and a missing one give different messages: the first says the change
    // failed, the second that the feature is not available here.
    h.module->handleShortcut(QStringLiteral("systemSettings.toggle.wifi"));
    h.module->handleShortcut(QStringLiteral("systemSettings.toggle.dockAutohide")); // no service: read unknown, so "on"
    ASSERT_TRUE(waitUntil([&] { return h.errors.size() == 2; }));
    EXPECT_EQ(h.errors, (QStringList{"Couldn't change Wi-Fi", "Hide Dock is not available on this system."}));
    // With no known state to invert, the flip asks for on.
    EXPECT_EQ(h.switches->sets.last(), qMakePair(SystemSwitch::dockAutohide, true));

    h.module->handleShortcut(QStringLiteral("systemSettings.toggle.nothing"));
    h.queue.waitForDone();
    QCoreApplication::processEvents();
    // The three are nightShift, wifi and dockAutohide, the failed attempts included. The unknown
    // raw value added none, so it never reached a switch.
    EXPECT_EQ(h.switches->sets.size(), 3);
}

TEST(SystemSettingsModule, OpensPanesInTheSettingsApplication) {
    ModuleHarness h;
    h.module->handleShortcut(QStringLiteral("systemSettings.open.com.apple.Displays-Settings.extension?nightShiftSection"));
    h.module->handleShortcut(QStringLiteral("systemSettings.open.com.apple.systempreferences.GeneralSettings"));
    h.module->handleShortcut(QStringLiteral("systemSettings.open.com.apple.Siri-Settings.extension")); // no panel
    h.module->handleShortcut(QStringLiteral("systemSettings.open.unknown.pane"));
    // Four calls leave three records. The first opens "display", its anchor cut off; an empty name
    // opens the application without choosing a panel.
    EXPECT_EQ(h.settings->opened, (QStringList{"display", "", ""}));
    // The application is looked up on each call, so changing it here affects the module already
    // built.
    h.settings->app = DesktopSettings::Application::kde;
    h.module->handleShortcut(QStringLiteral("systemSettings.open.com.apple.Trackpad-Settings.extension"));
    EXPECT_EQ(h.settings->opened.last(), QStringLiteral("touchpad"));
    EXPECT_TRUE(h.errors.isEmpty());

    h.settings->app = DesktopSettings::Application::none;
    h.module->handleShortcut(QStringLiteral("systemSettings.open.com.apple.systempreferences.GeneralSettings"));
    // Opening panes needs no waiting: the message is there as soon as handleShortcut returns.
    EXPECT_EQ(h.errors, QStringList{QStringLiteral("The desktop's Settings application is not available on this system.")});
}

} // namespace
