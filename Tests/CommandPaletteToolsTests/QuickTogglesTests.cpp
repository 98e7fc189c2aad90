/*
 * Runs the quick toggles against a FakeSystemSwitches, which the tests fill with put before
 * calling set and read. The pure functions title, stateText and iconSystemName are checked from a
 * table, the raw values by a round trip. For set, the tests demand that success means the switch
 * reads the wanted state afterwards, and for Bluetooth they drive the polling through an injected
 * sleep callback.
 */
#include "CommandPalette/Tools/QuickToggles.h"

#include "Support/FakeSystemSwitches.h"

#include <gtest/gtest.h>

namespace {

using QuickToggles::iconSystemName;
using QuickToggles::stateText;
using QuickToggles::title;

TEST(QuickToggles, TextsAndIconsFollowTheState) {
    // An empty state stands for one that is not known, which the texts keep apart from false.
    struct Row {
        QuickToggle toggle;
        std::optional<bool> state;
        const char* title;
        const char* stateText;
        const char* icon;
    };
    // Titles name what choosing the toggle would do, stateText what holds now, so the two point
    // opposite ways: with mute true the title is "Unmute Sound" and the text "Sound is muted".
    // Keep awake has no separate wording for an unknown state; its title is the one used for
    // false.
    const QList<Row> rows{
        {QuickToggle::wifi, std::nullopt, "Toggle Wi-Fi", "Status unknown", "wifi"},
        {QuickToggle::wifi, true, "Turn Wi-Fi Off", "Wi-Fi is on", "wifi"},
        {QuickToggle::wifi, false, "Turn Wi-Fi On", "Wi-Fi is off", "wifi.slash"},
        {QuickToggle::bluetooth, std::nullopt, "Toggle Bluetooth", "Status unknown", "antenna.radiowaves.left.and.right"},
        {QuickToggle::darkMode, false, "Turn Dark Mode On", "Dark Mode is off", "circle.lefthalf.filled"},
        {QuickToggle::nightShift, true, "Turn Night Light Off", "Night Light is on", "moon"},
        {QuickToggle::mute, std::nullopt, "Toggle Mute", "Status unknown", "speaker.wave.2"},
        {QuickToggle::mute, true, "Unmute Sound", "Sound is muted", "speaker.slash"},
        {QuickToggle::mute, false, "Mute Sound", "Sound is on", "speaker.wave.2"},
        {QuickToggle::keepAwake, std::nullopt, "Keep Computer Awake", "Status unknown", "cup.and.saucer"},
        {QuickToggle::keepAwake, true, "Stop Keeping Computer Awake", "Computer stays awake", "cup.and.saucer"},
        {QuickToggle::keepAwake, false, "Keep Computer Awake", "Computer sleeps normally", "cup.and.saucer"},
        {QuickToggle::dockAutohide, true, "Always Show Dock", "Dock hides automatically", "dock.rectangle"},
        {QuickToggle::dockAutohide, false, "Hide Dock Automatically", "Dock always shows", "dock.rectangle"},
        {QuickToggle::hiddenFiles, true, "Hide Hidden Files", "File manager shows hidden files", "eye.slash"},
        {QuickToggle::hiddenFiles, std::nullopt, "Toggle Hidden Files", "Status unknown", "eye"},
    };
    for (const Row& r : rows) {
        // All rows share three expectations, so the raw value is attached to tell which toggle
        // failed.
        const std::string label = QuickToggles::rawValue(r.toggle).toStdString();
        EXPECT_EQ(title(r.toggle, r.state), QString::fromUtf8(r.title)) << label;
        EXPECT_EQ(stateText(r.toggle, r.state), QString::fromUtf8(r.stateText)) << label;
        EXPECT_EQ(iconSystemName(r.toggle, r.state), QString::fromUtf8(r.icon)) << label;
    }
}

TEST(QuickToggles, RawValuesRoundTripInTheirOrder) {
    QStringList raws;
    for (QuickToggle t : QuickToggles::allCases()) {
        raws << QuickToggles::rawValue(t);
        EXPECT_EQ(QuickToggles::fromRawValue(QuickToggles::rawValue(t)), t);
    }
    // Pins spelling as well as order: these strings also end the "systemSettings.toggle." action
    // identifiers, and the palette lists its toggles in this order.
    EXPECT_EQ(raws, (QStringList{"wifi", "bluetooth", "darkMode", "nightShift", "mute", "keepAwake", "dockAutohide", "hiddenFiles"}));
    // The lookup is case-sensitive.
    EXPECT_FALSE(QuickToggles::fromRawValue(QStringLiteral("WiFi")));
}

TEST(QuickToggles, SettingIsDoneOnlyWhenTheSwitchReadsTheWantedState) {
    FakeSystemSwitches switches;
    switches.put(SystemSwitch::darkMode, false);
    switches.put(SystemSwitch::wifi, true);
    EXPECT_TRUE(QuickToggles::set(QuickToggle::darkMode, true, switches).has_value());
    EXPECT_EQ(QuickToggles::read(QuickToggle::darkMode, switches), true);

    // The dock switch was never put, so it has no state to read. That must surface as
    // notAvailable, distinct from the failed kind below.
    const auto missing = QuickToggles::set(QuickToggle::dockAutohide, true, switches);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_FALSE(QuickToggles::read(QuickToggle::dockAutohide, switches));

    switches.stuck.append(SystemSwitch::wifi); // accepts, does not change
    // Wi-Fi still reads true after the call, so an accepted change alone does not count as
    // success.
    const auto stuck = QuickToggles::set(QuickToggle::wifi, false, switches);
    ASSERT_FALSE(stuck);
    EXPECT_EQ(stuck.error().kind, PlatformError::Kind::failed);
}

// Bluetooth is read again every 0.2 s until it reaches the state, at most fifteen times.
TEST(QuickToggles, BluetoothWaitsForTheControllerAtMostFifteenPolls) {
    FakeSystemSwitches switches;
    switches.put(SystemSwitch::bluetooth, false);
    switches.stuck.append(SystemSwitch::bluetooth);
    int sleeps = 0;
    // Fifteen polls of 200 ms would take three seconds; the callback counts them without waiting.
    EXPECT_FALSE(QuickToggles::set(QuickToggle::bluetooth, true, switches, [&](int ms) {
        EXPECT_EQ(ms, 200);
        ++sleeps;
    }));
    EXPECT_EQ(sleeps, 15);

    sleeps = 0;
    // The third sleep writes the state directly, which gets round the stuck entry. The read that
    // follows it finds Bluetooth on, so polling ends at 3 and not at 15.
    EXPECT_TRUE(QuickToggles::set(QuickToggle::bluetooth, true, switches, [&](int) {
        if (++sleeps == 3) switches.states.insert(SystemSwitch::bluetooth, true); // the controller comes up
    }));
    EXPECT_EQ(sleeps, 3);
}

} // namespace
