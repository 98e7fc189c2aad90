/*
 * Checks sections stored as one flat JSON object: what an empty object decodes to, which keys are
 * written, and whether changed values survive being saved and loaded. Unusual numbers and texts
 * are expected to be kept as they are, not corrected on load. Many expected values are built by
 * listing members in order, so these tests also depend on the order in which the structs declare
 * them.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/CalculatorConfig.h"
#include "HaldenCore/Sections/ClipboardConfig.h"
#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"
#include "HaldenCore/Sections/RoutineConfig.h"
#include "HaldenCore/Sections/ShortcutsConfig.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"
#include "HaldenCore/Sections/WindowManagementConfig.h"

using namespace SectionTesting;

namespace {

TEST(WindowManagementConfig, DefaultsAndRoundTrip) {
    // The values are matched by position. Reordering the boolean members would still compile but
    // change which flag each value stands for.
    EXPECT_EQ(decoded<WindowManagementConfig>("{}"), (WindowManagementConfig{true, true, true, false, false}));
    // Four of the five flags differ from their defaults, so losing one of their keys on the way
    // would bring back the default and break the equality.
    const WindowManagementConfig changed{false, false, true, true, true};
    EXPECT_EQ(throughFile(changed).value(), changed);
    EXPECT_EQ(WindowManagementConfig{}.toJson().toObject().size(), 5);
}

TEST(ClipboardConfig, DefaultsBoundsAndOrder) {
    // Null counts as absent, so the retention falls back to 30.
    const ClipboardConfig c = decoded<ClipboardConfig>(R"({"retentionDays": null})");
    EXPECT_EQ(c, (ClipboardConfig{true, 500, 30, {}, false}));
    EXPECT_EQ(ClipboardConfig{}.toJson().toObject(),
              (QJsonObject{{"enabled", true}, {"historySize", 500}, {"retentionDays", 30}, {"excludedApps", QJsonArray{}},
                           {"preserveOrderOnPaste", false}}));
    // No bounds, duplicates and order kept.
    const ClipboardConfig odd = decoded<ClipboardConfig>(
        R"({"historySize": 0, "retentionDays": -1, "excludedApps": ["b", "a", "b"], "preserveOrderOnPaste": true})");
    // Loading does not clamp, so code that uses these settings has to cope with 0 and -1 itself.
    EXPECT_EQ(odd.historySize, 0);
    EXPECT_EQ(odd.retentionDays, -1);
    EXPECT_EQ(odd.excludedApps, QStringList({"b", "a", "b"}));
    EXPECT_EQ(throughFile(odd).value(), odd);
    // An integer field accepts any number with a whole value, whatever its notation.
    EXPECT_EQ(decoded<ClipboardConfig>(R"({"historySize": 1e3})").historySize, 1000);
}

TEST(CalculatorConfig, KeepsAnySeparatorText) {
    EXPECT_EQ(decoded<CalculatorConfig>("{}"), (CalculatorConfig{true, "both", true}));
    const CalculatorConfig odd = decoded<CalculatorConfig>(R"({"decimalSeparator": "semicolon", "autoConvert": false})");
    // The text is kept as stored and only interpreted on request: the mode falls back to both,
    // while saving still writes "semicolon" back.
    EXPECT_EQ(odd.decimalSeparator, "semicolon");
    EXPECT_EQ(odd.decimalSeparatorMode(), DecimalSeparatorMode::both);
    EXPECT_EQ(throughFile(odd).value(), odd);
    EXPECT_EQ(decoded<CalculatorConfig>(R"({"decimalSeparator": "comma"})").decimalSeparatorMode(), DecimalSeparatorMode::comma);
}

TEST(OneFlagSections, ShortcutsAndKeyboard) {
    EXPECT_TRUE(decoded<ShortcutsConfig>(R"({"enabled": true})").enabled);
    EXPECT_FALSE(decoded<KeyboardIntegrationConfig>(R"({"enabled": null})").enabled);
    EXPECT_EQ(ShortcutsConfig{true}.toJson().toObject(), (QJsonObject{{"enabled", true}}));
    // A flag at its default is still written, so the object is not empty.
    EXPECT_EQ(KeyboardIntegrationConfig{}.toJson().toObject(), (QJsonObject{{"enabled", false}}));
}

TEST(TaskIntegrationConfig, Defaults) {
    const TaskIntegrationConfig c = decoded<TaskIntegrationConfig>("{}");
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.apiPort, 17384);
    EXPECT_FALSE(c.allowLocalNetwork); // loopback only unless local-network access is switched on
    EXPECT_TRUE(c.showOverlay);
    EXPECT_TRUE(c.createTasksFromDictation);
    EXPECT_EQ(c.varnelServerURL, "");
    EXPECT_EQ(TaskIntegrationConfig{}.toJson().toObject(),
              (QJsonObject{{"enabled", false}, {"apiPort", 17384}, {"allowLocalNetwork", false}, {"showOverlay", true},
                           {"createTasksFromDictation", true}, {"varnelServerURL", ""}}));

    // Starting from the defaults and changing one field shows that a partly filled object leaves
    // the others at their defaults.
    TaskIntegrationConfig on = c;
    on.enabled = true;
    EXPECT_EQ(decoded<TaskIntegrationConfig>(R"({"enabled": true})"), on);
    EXPECT_TRUE(decoded<TaskIntegrationConfig>(R"({"allowLocalNetwork": true})").allowLocalNetwork); // a stored true stays
    EXPECT_FALSE(decoded<TaskIntegrationConfig>(R"({"allowLocalNetwork": null})").allowLocalNetwork);
}

TEST(TaskIntegrationConfig, PortRange) {
    // The top of the unsigned 16-bit range; a signed 16-bit field could not hold it. Zero is
    // accepted as well.
    EXPECT_EQ(decoded<TaskIntegrationConfig>(R"({"apiPort": 65535})").apiPort, 65535);
    EXPECT_EQ(decoded<TaskIntegrationConfig>(R"({"apiPort": 0})").apiPort, 0);
    const TaskIntegrationConfig c{true, 8080, false, false, false, "https://varnel.example.com"};
    EXPECT_EQ(throughFile(c).value(), c);
}

TEST(RoutineConfig, DefaultsAndNoChecks) {
    const RoutineConfig c = decoded<RoutineConfig>("{}");
    EXPECT_EQ(c, (RoutineConfig{false, 450, 1380, 60, 5, 2, 3, 5, {}, "", {}}));
    // No field is checked against another: a wake time later than the bed time is kept, as are a
    // zero interval and a negative postponement.
    const RoutineConfig swapped = decoded<RoutineConfig>(R"({"wakeTime": 1380, "bedTime": 450, "breakIntervalMinutes": 0,
                                                            "postponeMinutes": -5})");
    EXPECT_EQ(swapped.wakeTime, 1380);
    EXPECT_EQ(swapped.bedTime, 450);
    EXPECT_EQ(swapped.breakIntervalMinutes, 0);
    EXPECT_EQ(swapped.postponeMinutes, -5);

    // Each of the eleven values differs from its default, so a key lost in saving or loading
    // cannot go unnoticed.
    const RoutineConfig full{true, 400, 1300, 50, 10, 1, 0, 15, {"cal-1", "cal-2"}, "input_boolean.focus", {"on", "busy"}};
    EXPECT_EQ(throughFile(full).value(), full);
    EXPECT_EQ(RoutineConfig{}.toJson().toObject().size(), 11);
}

} // namespace
