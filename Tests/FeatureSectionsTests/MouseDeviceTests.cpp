/*
 * Tests the value types that describe a mouse: error messages, button actions, profile settings,
 * lighting and capabilities. The common theme is equality, which has to include payloads and list
 * order, and hashes that agree with it so the values can be used in a QSet.
 */
#include "HaldenCore/Sections/MouseDevice.h"

#include "SectionTesting.h"

namespace {

using Action = MouseButtonAction;
using Err = MouseDeviceError;

struct ErrorText {
    Err error;
    const char* text;
};

void PrintTo(const ErrorText& c, std::ostream* os) { *os << c.text; }

class MouseDeviceErrorText : public ::testing::TestWithParam<ErrorText> {};

TEST_P(MouseDeviceErrorText, DescribesTheFailure) {
    EXPECT_EQ(GetParam().error.description(), QString::fromUtf8(GetParam().text));
}

// Details are inserted as they are: the "%1" in the unexpected answer must survive and not be
// taken for a QString::arg() placeholder. Numbers get no digit grouping, so 12000 stays 12000. The
// write and restore messages differ in whether the previous settings are back on the mouse.
INSTANTIATE_TEST_SUITE_P(Cases, MouseDeviceErrorText, ::testing::Values(
    ErrorText{Err::invalidProfile(6), "The mouse has no profile 6."},
    ErrorText{Err::invalidProfile(12000), "The mouse has no profile 12000."},
    ErrorText{Err::unsupportedValue("16000 DPI"), "The mouse doesn't support 16000 DPI."},
    ErrorText{Err::unexpectedResponse("report 0x05 %1"), "The mouse gave an unexpected answer (report 0x05 %1). Keep it still and try again."},
    ErrorText{Err::writeFailed("timeout"), "Couldn't change the mouse: timeout. Its previous settings were restored."},
    ErrorText{Err::restoreFailed("device gone"), "Couldn't change the mouse, and restoring its previous settings failed: device gone."},
    ErrorText{Err::notConnected(), "The mouse isn't connected."}), CaseLabel());

TEST(MouseDeviceError, EqualByCaseAndPayload) {
    EXPECT_EQ(Err::invalidProfile(3), Err::invalidProfile(3));
    EXPECT_NE(Err::invalidProfile(3), Err::invalidProfile(4));
    // The same detail text in a different kind of error is still a different error.
    EXPECT_NE(Err::writeFailed("x"), Err::restoreFailed("x"));
    EXPECT_NE(Err::writeFailed("x"), Err::writeFailed("y"));
}

TEST(MouseButtonAction, PayloadsTakePartInEqualityAndHashing) {
    EXPECT_EQ(Action::key(4), Action::key(4));
    EXPECT_EQ(qHash(Action::key(4)), qHash(Action::key(4)));
    EXPECT_NE(Action::key(4), Action::key(5));
    EXPECT_NE(Action::key(4), Action::unknown(4));
    // The raw value keeps all 32 bits, including the top one.
    EXPECT_EQ(Action::unknown(0xDEADBEEF).raw(), 0xDEADBEEFu);
    EXPECT_EQ(Action::key(30).usage(), 30);
    EXPECT_EQ(Action(Action::Kind::back), Action(Action::Kind::back));
    EXPECT_NE(Action(Action::Kind::back), Action(Action::Kind::forward));
    // Four entries go in and three remain: the second key(4) is a duplicate, while unknown(4)
    // stays because the kind counts as well as the number. A bare Kind converts to an Action.
    const QSet<Action> set{Action::key(4), Action::key(4), Action::unknown(4), Action::Kind::leftClick};
    EXPECT_EQ(set.size(), 3);
}

TEST(MouseProfileSettings, ButtonOrderMatters) {
    MouseProfileSettings a;
    a.dpiStages = {{true, 800, 800}, {false, 1600, 1600}};
    a.pollingRate = 1000;
    a.lighting = {MouseLightingEffect::steady, 255, 0, 10};
    a.buttons = {Action::Kind::leftClick, Action::Kind::rightClick};
    MouseProfileSettings b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.buttons = {Action::Kind::rightClick, Action::Kind::leftClick};
    EXPECT_NE(a, b);
    // Starts again from a, so the active stage is the one difference and the swapped buttons
    // cannot cause the result.
    b = a;
    b.activeDPIStage = 1;
    EXPECT_NE(a, b);
}

TEST(MouseLighting, EqualValuesHashAlike) {
    const MouseLighting a{MouseLightingEffect::breathing, 1, 2, 3};
    const MouseLighting b{MouseLightingEffect::breathing, 1, 2, 3};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (MouseLighting{MouseLightingEffect::breathing, 1, 2, 4}));
}

TEST(MouseLightingEffect, RawValues) {
    EXPECT_EQ(Json::fromRawValue<MouseLightingEffect>("wave"), MouseLightingEffect::wave);
    EXPECT_EQ(Json::fromRawValue<MouseLightingEffect>("Wave"), std::nullopt);
    EXPECT_EQ(Json::fromRawValue<MouseLightingEffect>("strobe"), std::nullopt);
    const auto all = Json::allCases<MouseLightingEffect>();
    // Asserted before front() and back() are read, which would be undefined on an empty list.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front(), MouseLightingEffect::off);
    EXPECT_EQ(all.back(), MouseLightingEffect::rainbow);
}

TEST(MouseCapabilities, ListsCompareInOrder) {
    MouseCapabilities a{5, {"Left", "Right"}, 5, {400, 800}, {125, 1000}, {MouseLightingEffect::off}, {Action::key(4)}};
    MouseCapabilities b = a;
    EXPECT_EQ(a, b);
    // Holds the same two values as a, so the inequality comes from their order alone.
    b.dpiValues = {800, 400};
    EXPECT_NE(a, b);
}

} // namespace
