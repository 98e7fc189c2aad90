// The Windows settings pane offscreen: defaults without the section, each switch writing its own field, and
// switching window management off hiding the rest without changing stored values.
#include "Halden/Settings/Features/WindowManagementPane.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "Support/AITestSupport.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The comma operator drops the call's result and leaves true for the constant, so the call runs
// while this file's namespace-scope objects are initialised, ahead of the test bodies that build a
// pane.
const bool isolated = (isolateUserDefaults(), true);

// Members are built in the order declared: config needs the folder's path and pane takes config,
// so moving one breaks construction. Showing the pane in the constructor matters because Qt's
// isVisible() is false for a child whose parent is not shown.
struct WindowsPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    WindowManagementPane pane{config};
    WindowsPaneFixture() { pane.show(); }
    // Returns a copy, so a value taken before a flip stays as it was and can be compared with a
    // later one.
    WindowManagementConfig stored() const { return config.config().windowManagement; }
    void flip(QNSettingsToggle* row) { QTest::mouseClick(row->toggle(), Qt::LeftButton); }
};

} // namespace

TEST(WindowManagementPane, WithoutTheSectionShowsTheDefaults) {
    WindowsPaneFixture f;
    EXPECT_TRUE(f.pane.enabledToggle()->isOn());
    EXPECT_FALSE(f.pane.smartOpenToggle()->isOn());
    EXPECT_TRUE(f.pane.snapAnimationsToggle()->isOn());
    EXPECT_TRUE(f.pane.snapOverlayToggle()->isOn());
    EXPECT_TRUE(f.pane.smartOpenToggle()->isVisible());
    EXPECT_TRUE(f.pane.group()->isVisible());
    auto* advanced = f.pane.findChild<QNSettingsAdvanced*>();
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->id(), QStringLiteral("windows"));
    // Its open state is kept under "windows", not under the section's id.
    const bool wasOpen = QNDisclosureStore::shared().isExpanded("windows");
    advanced->toggle();
    EXPECT_EQ(QNDisclosureStore::shared().isExpanded("windows"), !wasOpen);
    EXPECT_FALSE(QNDisclosureStore::shared().isExpanded("windowManagement"));
    // The disclosure store is shared by the whole process, so the second toggle puts back the
    // state found at the start. That is also why the check above compares with wasOpen instead of
    // a fixed value.
    advanced->toggle();
}

TEST(WindowManagementPane, EachSwitchWritesOnlyItsOwnField) {
    struct Case {
        const char* label;
        // A pointer to the row's getter and one to the field it should write let one loop body
        // serve the three switches.
        QNSettingsToggle* (WindowManagementPane::*row)() const;
        bool WindowManagementConfig::*field;
    };
    const Case cases[] = {
        {"Smart Open", &WindowManagementPane::smartOpenToggle, &WindowManagementConfig::smartOpen},
        {"Snap Animations", &WindowManagementPane::snapAnimationsToggle, &WindowManagementConfig::snapAnimations},
        {"Snap Overlay", &WindowManagementPane::snapOverlayToggle, &WindowManagementConfig::snapOverlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new fixture per case starts from the default configuration again, so the flip of one
        // case can't reach the next.
        WindowsPaneFixture f;
        HaldenConfig start = f.config.config();
        start.windowManagement.requireLeftModifier = true; // a hand-edited value the pane must leave alone
        f.config.setConfig(start);
        const WindowManagementConfig before = f.stored();
        f.flip((f.pane.*c.row)());
        WindowManagementConfig expected = before;
        expected.*c.field = !(before.*c.field);
        // Comparing the whole struct catches a write to a neighbouring field as well. For Smart
        // Open, smartOpen must be inverted while requireLeftModifier is still true.
        EXPECT_EQ(f.stored(), expected);
        EXPECT_EQ(((f.pane.*c.row)())->isOn(), expected.*c.field);
    }
}

TEST(WindowManagementPane, SwitchingOffHidesTheRestAndKeepsStoredValues) {
    WindowsPaneFixture f;
    HaldenConfig start = f.config.config();
    // Both values are the opposite of the defaults (Smart Open off, Snap Overlay on), so a pane
    // that fell back to defaults would be noticed below.
    start.windowManagement.smartOpen = true;
    start.windowManagement.snapOverlay = false;
    f.config.setConfig(start);
    EXPECT_TRUE(f.pane.smartOpenToggle()->isOn()) << "a change made elsewhere shows at once";

    const QList<ShortcutBinding> overrides = f.config.shortcutOverrides();
    f.flip(f.pane.enabledToggle());
    EXPECT_FALSE(f.stored().enabled);
    // The rest slides out with the switch's flip.
    EXPECT_TRUE(waitUntil([&] { return !f.pane.smartOpenToggle()->isVisible() && !f.pane.group()->isVisible(); }, 2000));
    WindowManagementConfig expected = start.windowManagement;
    expected.enabled = false;
    EXPECT_EQ(f.stored(), expected);
    EXPECT_EQ(f.config.shortcutOverrides(), overrides);

    f.flip(f.pane.enabledToggle());
    EXPECT_TRUE(waitUntil([&] { return f.pane.group()->isVisible(); }, 2000));
    // After switching back on, the rows must show the stored true and false, not the defaults.
    EXPECT_TRUE(f.pane.smartOpenToggle()->isOn());
    EXPECT_FALSE(f.pane.snapOverlayToggle()->isOn());
}

TEST(WindowManagementPane, IsTheWindowsSectionsPaneAndDrawsKnownSymbols) {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    // The raw pointer from the factory is owned here. It is declared after config, so the pane is
    // destroyed before the configuration it was given.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::windowManagement, {config, {}}));
    EXPECT_NE(dynamic_cast<WindowManagementPane*>(pane.get()), nullptr);
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"rectangle.grid.2x2", "sparkles", "wand.and.stars", "square.dashed"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
