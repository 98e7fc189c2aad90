/*
 * Checks that the description of the Pro layout is derived from the layout's own text and that the
 * Try Pro page displays it. A parameterised test parses a layout and compares both generated
 * sentences; a second test builds the page and looks for the same sentences among its labels. The
 * shipped preset's sentences are spelled out, so changing its holds or layers means updating them
 * here.
 */
#include "Halden/Settings/Keyboard/ProLayoutText.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* label;
    QString layout; // empty: the shipped Pro preset
    QString homeRow;
    QString layers;
};

class ProLayoutTextCases : public ::testing::TestWithParam<Case> {};

const QString tail = QStringLiteral("; tap them to type. Fast typing can trigger them by accident at first.");

} // namespace

// The Try Pro page says what the layout does: the shipped preset, and layouts that differ from it.
TEST_P(ProLayoutTextCases, DescribesTheLayoutItReads) {
    const Case c = GetParam();
    const QString text = c.layout.isEmpty() ? KanataLevels::bundledConfig(KanataLevel::pro).value() : c.layout;
    const auto layout = KanataLayout::parse(text);
    ASSERT_TRUE(layout);
    EXPECT_EQ(ProLayoutText::homeRowModifiers(*layout), c.homeRow);
    EXPECT_EQ(ProLayoutText::moreLayers(*layout), c.layers);
}

// In the second layout the alias d holds Shift, but the base layer uses plain d instead of @d, so
// the sentence names A and S alone. The lambda makes the label part of the test name, so labels
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProLayoutTextCases,
    ::testing::Values(
        Case{"ShippedPreset", {},
             "Hold A S D F for Super, Alt, Ctrl and Shift, and J K L ; for Shift, Ctrl, Alt and Super" + tail,
             "Hold ` for Numbers, Tab for Mouse, Caps Lock for Navigation and ' for Symbols. "
             "In Navigation, G switches to Gaming and V to Vim."},
        // Other modifiers, one lone hold (not a run of keys) and a layer reached only while held.
        Case{"OtherModifiers",
             "(defsrc caps a s d)\n"
             "(defalias a (tap-hold 200 200 a lctl) s (tap-hold 200 200 s lalt) d (tap-hold 200 200 d lsft)\n"
             "  nav (tap-hold 200 200 esc (layer-while-held arrows)))\n"
             "(deflayer base @nav @a @s d)\n(deflayer arrows _ left down up)\n",
             "Hold A S for Ctrl and Alt" + tail, "Hold Caps Lock for Arrows."},
        Case{"NoHolds", "(defsrc a s)\n(deflayer base a s)\n", "", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// The Try Pro page shows that description, whatever the trial's phase.
TEST(ProLayoutText, TheTryProPageShowsIt) {
    QTemporaryDir dir;
    KanataRuntime::Environment environment;
    environment.home = dir.path();
    KanataRuntime runtime(environment);
    const auto layout = KanataLayout::parse(KanataLevels::bundledConfig(KanataLevel::pro).value());
    ASSERT_TRUE(layout);
    // Declared before the sheet, like the runtime, so both outlive it: locals are destroyed in
    // reverse order.
    QObject holder;
    KanataProSheet sheet(*KanataProTrial::preview(runtime, KanataProTrial::Phase::of(KanataProTrial::Phase::Kind::applying), &holder));
    QStringList shown;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) shown << label->text();
    // Compares whole label texts, so the sentence must fill a label by itself. On failure the
    // message lists what the labels did show.
    EXPECT_TRUE(shown.contains(ProLayoutText::homeRowModifiers(*layout))) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains(ProLayoutText::moreLayers(*layout))) << shown.join("\n").toStdString();
}
