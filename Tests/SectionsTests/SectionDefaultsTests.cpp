/*
 * Applies the same decoding rules to the configuration sections at once. Typed suites run their
 * tests for each type in a list: one list holds 21 sections, the other the 19 that can be read
 * from an empty object, which leaves out AppLauncherConfig and FinderConfig because their keys are
 * required. A table of wrong inputs then covers single fields, with a function pointer in each row
 * choosing the section that reads it.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/AppLauncherConfig.h"
#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "HaldenCore/Sections/CalculatorConfig.h"
#include "HaldenCore/Sections/ClipboardConfig.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Sections/FinderConfig.h"
#include "HaldenCore/Sections/GeneralConfig.h"
#include "HaldenCore/Sections/GitHubConfig.h"
#include "HaldenCore/Sections/HomeAssistantConfig.h"
#include "HaldenCore/Sections/HyperKeyConfig.h"
#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"
#include "HaldenCore/Sections/ObsidianConfig.h"
#include "HaldenCore/Sections/ReachyConfig.h"
#include "HaldenCore/Sections/RoutineConfig.h"
#include "HaldenCore/Sections/ShortcutsConfig.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"
#include "HaldenCore/Sections/WhatsAppConfig.h"
#include "HaldenCore/Sections/WindowManagementConfig.h"
#include "HaldenCore/Sections/YourlsConfig.h"

using namespace SectionTesting;

namespace {

// Every section: its default survives the file form, and a value that is not an object fails it.
template <class T> class EverySection : public ::testing::Test {};

using AllSections = ::testing::Types<AIProcessingConfig, GeneralConfig, HyperKeyConfig, AppLauncherConfig, FinderConfig,
                                     BetterDisplayConfig, FeedbackConfig, WindowManagementConfig, ClipboardConfig,
                                     CalculatorConfig, GitHubConfig, WhatsAppConfig, ObsidianConfig, HomeAssistantConfig,
                                     ReachyConfig, YourlsConfig, TimeTrackingConfig, ShortcutsConfig,
                                     KeyboardIntegrationConfig, TaskIntegrationConfig, RoutineConfig>;
// The list is expanded at compile time, so a new section is tested here once its type is added to
// AllSections, and also to TolerantSections if none of its keys is required.
TYPED_TEST_SUITE(EverySection, AllSections);

TYPED_TEST(EverySection, DefaultSurvivesEncodeAndDecode) {
    const TypeParam original{};
    auto back = throughFile(original);
    // Must come before *back, which needs a value. The message is built only when the check fails,
    // so error() is not called on a good result.
    ASSERT_TRUE(back) << qPrintable(back.error().description());
    EXPECT_TRUE(*back == original);
}

TYPED_TEST(EverySection, NonObjectFails) {
    // Covers an array, a number, a string and a boolean; none of them may be taken for an empty
    // object and quietly give the defaults.
    for (const char* json : {"[]", "5", "\"text\"", "true"})
        EXPECT_FALSE(decodes<TypeParam>(json)) << json;
}

// The sections without required keys: an empty object is the default.
template <class T> class TolerantSection : public ::testing::Test {};

using TolerantSections = ::testing::Types<AIProcessingConfig, GeneralConfig, HyperKeyConfig, BetterDisplayConfig,
                                          FeedbackConfig, WindowManagementConfig, ClipboardConfig, CalculatorConfig,
                                          GitHubConfig, WhatsAppConfig, ObsidianConfig, HomeAssistantConfig,
                                          ReachyConfig, YourlsConfig, TimeTrackingConfig, ShortcutsConfig,
                                          KeyboardIntegrationConfig, TaskIntegrationConfig, RoutineConfig>;
TYPED_TEST_SUITE(TolerantSection, TolerantSections);

TYPED_TEST(TolerantSection, EmptyObjectIsTheDefault) {
    // After a failed decode the comparison would still hold, because decoded then returns T{}; the
    // failure that decoded reports itself is what catches that case.
    EXPECT_TRUE(decoded<TypeParam>("{}") == TypeParam{});
    // Unknown keys are ignored when reading and not written back.
    const TypeParam withUnknown = decoded<TypeParam>(R"({"someFutureKey": [1, 2, 3]})");
    // An unknown key must neither fail the section nor change a known field.
    EXPECT_TRUE(withUnknown == TypeParam{});
    // Since the key is not kept, reading a file and saving it again loses keys the section does
    // not know.
    EXPECT_FALSE(withUnknown.toJson().toObject().contains("someFutureKey"));
}

// Inputs that must fail their section (and so the whole configuration file).
class FailingInput : public ::testing::TestWithParam<Input> {};

// The row's pointer is an instance of decodes for one section, which lets a single suite cover
// sections of different types.
TEST_P(FailingInput, FailsTheSection) { EXPECT_FALSE(GetParam().decode(GetParam().json)); }

// Values are not converted between JSON types: 1 or "yes" is no boolean, "500" is no number, and
// 2.5 is no whole number. The port must lie in 0 to 65535, so -1 and 65536 are the nearest values
// outside. One wrong element, such as the 3 in excludedApps, fails its whole list, and a null in
// one field does not excuse a wrong value in the next.
INSTANTIATE_TEST_SUITE_P(Sections, FailingInput, ::testing::Values(
    Input{"windowManagement", R"({"enabled": 1})", decodes<WindowManagementConfig>},
    Input{"windowManagement", R"({"smartOpen": "false"})", decodes<WindowManagementConfig>},
    Input{"clipboard", R"({"historySize": "500"})", decodes<ClipboardConfig>},
    Input{"clipboard", R"({"historySize": 2.5})", decodes<ClipboardConfig>},
    Input{"clipboard", R"({"excludedApps": ["com.a", 3]})", decodes<ClipboardConfig>},
    Input{"clipboard", R"({"excludedApps": "com.a"})", decodes<ClipboardConfig>},
    Input{"calculator", R"({"decimalSeparator": 1})", decodes<CalculatorConfig>},
    Input{"calculator", R"({"autoConvert": null, "enabled": "yes"})", decodes<CalculatorConfig>},
    Input{"shortcuts", R"({"enabled": "yes"})", decodes<ShortcutsConfig>},
    Input{"keyboard", R"({"enabled": 0})", decodes<KeyboardIntegrationConfig>},
    Input{"tasks", R"({"apiPort": 65536})", decodes<TaskIntegrationConfig>},
    Input{"tasks", R"({"apiPort": -1})", decodes<TaskIntegrationConfig>},
    Input{"tasks", R"({"apiPort": "17384"})", decodes<TaskIntegrationConfig>},
    Input{"tasks", R"({"apiPort": 8080.5})", decodes<TaskIntegrationConfig>},
    Input{"tasks", R"({"varnelServerURL": []})", decodes<TaskIntegrationConfig>},
    Input{"routine", R"({"homeAssistantPauseStates": ["home", 1]})", decodes<RoutineConfig>},
    Input{"routine", R"({"wakeTime": "07:30"})", decodes<RoutineConfig>},
    Input{"routine", R"({"excludedCalendarIDs": {}})", decodes<RoutineConfig>},
    Input{"feedback", R"({"baseURL": 5})", decodes<FeedbackConfig>},
    Input{"yourls", R"({"baseURL": false})", decodes<YourlsConfig>},
    Input{"timeTracking", R"({"enabled": "true"})", decodes<TimeTrackingConfig>},
    Input{"homeAssistant", R"({"enabledEntityIds": "light.kitchen"})", decodes<HomeAssistantConfig>},
    Input{"homeAssistant", R"({"enabledEntityIds": ["light.kitchen", null]})", decodes<HomeAssistantConfig>}), CaseLabel());

} // namespace
