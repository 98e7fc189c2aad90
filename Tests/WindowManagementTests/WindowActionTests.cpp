/*
 * Checks the pure functions behind the window actions: the target frame computed from the usable
 * screen area and the current frame, and the mapping between actions and their texts. No fixture
 * is needed, as everything is passed in as arguments. The frame cases form a table that runs one
 * parameterised test per row.
 */
#include "WindowManagement/WindowAction.h"

#include <gtest/gtest.h>

using namespace WindowActions;

namespace {

// One row of the table; the name also becomes part of the gtest name, so it must be unique and
// made of letters and digits.
struct TargetCase {
    const char* name;
    WindowAction action;
    QRectF usable;
    QRectF current;
    QRectF expected;
};

// A 1440 × 900 screen with 25 points taken at the top. The lower half therefore starts at 25 +
// 437.5 = 462.5, not at 450.
const QRectF mainUsable(0, 25, 1440, 875);
// In the table only center and restore depend on this frame; the other targets follow from the
// usable area alone.
const QRectF window(100, 200, 800, 600);

class TargetFrame : public ::testing::TestWithParam<TargetCase> {};

// Results keep their fractions: half of 1439 is 719.5. QRectF's == compares with a small
// tolerance, so values such as 1000.0 / 3 need not agree to the last bit.
TEST_P(TargetFrame, FollowsTheFormulaUnrounded) {
    const TargetCase& c = GetParam();
    EXPECT_EQ(targetFrame(c.action, c.usable, c.current), c.expected);
}

// Centring keeps the size and splits the spare room: x = (1440 - 800) / 2 = 320 and y = 25 + (875
// - 600) / 2 = 162.5. A window larger than the area is neither shrunk nor clamped, so 1600 × 1000
// gives x = -80 and y = 25 - 62.5 = -37.5. The secondary screen shows that the area's origin
// counts: -1920 + 960 = -960.
INSTANTIATE_TEST_SUITE_P(
    Actions, TargetFrame,
    ::testing::Values(
        TargetCase{"leftHalf", WindowAction::leftHalf, mainUsable, window, {0, 25, 720, 875}},
        TargetCase{"rightHalf", WindowAction::rightHalf, mainUsable, window, {720, 25, 720, 875}},
        TargetCase{"topHalf", WindowAction::topHalf, mainUsable, window, {0, 25, 1440, 437.5}},
        TargetCase{"bottomHalf", WindowAction::bottomHalf, mainUsable, window, {0, 462.5, 1440, 437.5}},
        TargetCase{"topLeftQuarter", WindowAction::topLeftQuarter, mainUsable, window, {0, 25, 720, 437.5}},
        TargetCase{"topRightQuarter", WindowAction::topRightQuarter, mainUsable, window, {720, 25, 720, 437.5}},
        TargetCase{"bottomLeftQuarter", WindowAction::bottomLeftQuarter, mainUsable, window, {0, 462.5, 720, 437.5}},
        TargetCase{"bottomRightQuarter", WindowAction::bottomRightQuarter, mainUsable, window, {720, 462.5, 720, 437.5}},
        TargetCase{"leftThird", WindowAction::leftThird, mainUsable, window, {0, 25, 480, 875}},
        TargetCase{"middleThird", WindowAction::middleThird, mainUsable, window, {480, 25, 480, 875}},
        TargetCase{"rightThird", WindowAction::rightThird, mainUsable, window, {960, 25, 480, 875}},
        TargetCase{"leftTwoThirds", WindowAction::leftTwoThirds, mainUsable, window, {0, 25, 960, 875}},
        TargetCase{"rightTwoThirds", WindowAction::rightTwoThirds, mainUsable, window, {480, 25, 960, 875}},
        TargetCase{"center", WindowAction::center, mainUsable, window, {320, 162.5, 800, 600}},
        TargetCase{"fullscreen", WindowAction::fullscreen, mainUsable, window, mainUsable},
        TargetCase{"restoreKeepsFrame", WindowAction::restore, mainUsable, window, window},
        TargetCase{"rightHalfOddWidth", WindowAction::rightHalf, {0, 0, 1439, 800}, window, {719.5, 0, 719.5, 800}},
        TargetCase{"thirdsOf1000", WindowAction::middleThird, {0, 0, 1000, 800}, window, {1000.0 / 3, 0, 1000.0 / 3, 800}},
        TargetCase{"twoThirdsOf1000", WindowAction::rightTwoThirds, {0, 0, 1000, 800}, window,
                   {1000.0 / 3, 0, 2000.0 / 3, 800}},
        TargetCase{"secondaryRightHalf", WindowAction::rightHalf, {-1920, -200, 1920, 1080}, window,
                   {-960, -200, 960, 1080}},
        TargetCase{"centerLargerThanScreen", WindowAction::center, {0, 25, 1440, 875}, {0, 0, 1600, 1000},
                   {-80, -37.5, 1600, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// The "window." prefix is optional and taken off at most once, and the rest must match a raw name
// exactly, including case. "window.window.leftHalf" still has a prefix after that step and is
// rejected, as is a prefix with nothing behind it.
TEST(WindowActionIdentifiers, ParseShortcutAndPaletteIds) {
    const std::vector<std::pair<QString, std::optional<WindowAction>>> cases{
        {QStringLiteral("window.leftHalf"), WindowAction::leftHalf},
        {QStringLiteral("leftHalf"), WindowAction::leftHalf},
        {QStringLiteral("window.restore"), WindowAction::restore},
        {QStringLiteral("window.LeftHalf"), std::nullopt},
        {QStringLiteral("window."), std::nullopt},
        {QStringLiteral("palette.window.leftHalf"), std::nullopt},
        {QStringLiteral("window.window.leftHalf"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(fromShortcutId(id), expected) << id.toStdString();
}

// Order matters here, because the list is compared by index: inserting or moving an action means
// changing this list at the same place.
TEST(WindowActionIdentifiers, AllCasesInDeclarationOrderWithTheirNames) {
    const QStringList raw{"leftHalf", "rightHalf", "topHalf", "bottomHalf", "topLeftQuarter", "topRightQuarter",
                          "bottomLeftQuarter", "bottomRightQuarter", "leftThird", "middleThird", "rightThird",
                          "leftTwoThirds", "rightTwoThirds", "center", "fullscreen", "restore"};
    // An ASSERT, so that a shorter list ends the test before the loop indexes past its end.
    ASSERT_EQ(allCases().size(), raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(rawValue(allCases()[i]), raw[i]);
        EXPECT_EQ(fromRawValue(raw[i]), allCases()[i]);
    }
    // Display names are not simply the raw names split into words, as the hyphen and the added
    // "Previous" show.
    EXPECT_EQ(displayName(WindowAction::leftTwoThirds), QStringLiteral("Left Two-Thirds"));
    EXPECT_EQ(displayName(WindowAction::restore), QStringLiteral("Restore Previous"));
    EXPECT_EQ(iconSystemName(WindowAction::rightThird), QStringLiteral("rectangle.righthalf.filled"));
}

} // namespace
