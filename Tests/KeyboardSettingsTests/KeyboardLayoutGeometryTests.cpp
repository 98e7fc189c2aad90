/*
 * Checks the pure arithmetic that turns a layer into keycap rectangles: key widths in units,
 * legends, row heights, the marks on changed keys and the overall size. Plans are made from parsed
 * layouts with an optional selected index, a view width and a gap, and single keycaps are then
 * looked up by source name. Positions are compared with a small tolerance, since scaled widths are
 * not whole numbers.
 */
#include "Halden/Settings/Keyboard/KeyboardLayoutGeometry.h"

#include <gtest/gtest.h>

namespace G = KeyboardLayoutGeometry;

namespace {

// The layer lists one action per source key in the same order. The third row carries the changed
// keys for the mark test, so moving an entry there shifts which source key gets which action.
const char* fullLayout =
    "(defsrc\n"
    " esc f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12\n"
    " tab q w e r t y u i o p bspc\n"
    " caps a s d f g h j k l ret\n"
    " lsft z x c v b n m rsft\n"
    " lctl lalt lmet spc rmet ralt\n"
    " up\n"
    " left down right)\n"
    "(defalias th (tap-hold 180 180 a lctl) same caps)\n"
    "(deflayer base\n"
    " _ f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12\n"
    " tab q w e r t y u i o p bspc\n"
    " @same @th (tap-dance 200 (s esc)) (layer-switch base) (layer-toggle base) (multi lctl c) (macro a b) j k l ret\n"
    " lsft z x c v b n m rsft\n"
    " lctl lalt lmet spc rmet ralt\n"
    " up\n"
    " left down right)\n";

// Gives a pointer into the plan's own list, so the plan must outlive it. An unknown source gives
// null, and the callers dereference the result without a check.
const G::Keycap* cap(const G::Plan& plan, const QString& source) {
    for (const auto& c : plan.keys)
        if (c.key.source == source) return &c;
    return nullptr;
}

} // namespace

TEST(KeyboardLayoutGeometry, WidthsAndLegendsFromTheTables) {
    const std::pair<const char*, double> widths[] = {{"spc", 6}, {"lsft", 2.25}, {"rsft", 2.75}, {"ret", 2}, {"bspc", 2},
                                                     {"caps", 1.75}, {"tab", 1.5}, {"rmet", 1.5}, {"ralt", 1.25}, {"a", 1}, {"SPC", 1}};
    for (const auto& [name, units] : widths) EXPECT_EQ(G::units(name), units) << name;
    const std::pair<const char*, const char*> legends[] = {{"esc", "esc"}, {"f1", "F1"}, {"a", "A"}, {"lmet", "Super"},
                                                           {"lalt", "Alt"}, {"rctl", "Ctrl"}, {"lsft", "Shift"},
                                                           {"bspc", "\u232B"}, {"102d", "`"}, {"spc", "space"}};
    for (const auto& [name, legend] : legends) EXPECT_EQ(G::label(name), QString::fromUtf8(legend)) << name;
}

TEST(KeyboardLayoutGeometry, FunctionRowArrowClusterAndEveryRowFillingTheKeyboard) {
    const KanataLayout layout = *KanataLayout::parse(fullLayout);
    // Index 25 counts from 0 across the rows: 13 keys in the first and 12 in the second take 0 to
    // 24, so 25 is caps.
    const G::Plan plan = G::plan(layout, "base", 25, 900, 4);
    const QList<KanataLayout::Row> rows = layout.rows("base");
    ASSERT_TRUE(G::hasArrowCluster(rows));
    EXPECT_EQ(G::mainRows(rows).size(), 5);
    // A row takes 48, a 44 high key plus the gap of 4, and 52 is added once. The function row is
    // 14 lower, 30 instead of 44, giving 240 + 52 - 14 = 278. The two arrow rows add nothing
    // because they share the last main row.
    EXPECT_EQ(plan.height, 5 * 48 + 52 - 14);
    EXPECT_EQ(plan.keyboardWidth, 720) << "a wide view stops the keyboard at 720";
    EXPECT_EQ(cap(plan, "f5")->frame.height(), 30);
    EXPECT_EQ(cap(plan, "a")->frame.height(), 44);
    EXPECT_EQ(cap(plan, "up")->frame.height(), 20);

    // Every main row, the last one with its arrow cluster, ends at the keyboard's right edge.
    const double left = cap(plan, "esc")->frame.left();
    for (const char* last : {"f12", "bspc", "ret", "rsft", "right"})
        EXPECT_NEAR(cap(plan, last)->frame.right(), left + plan.keyboardWidth, 1e-6) << last;
    EXPECT_NEAR(cap(plan, "up")->frame.center().x(), cap(plan, "down")->frame.center().x(), 1e-6);
    // Within a row a key of n units is n unit widths plus the n - 1 gaps it spans.
    const double u = (cap(plan, "lalt")->frame.width() - 0.25 * 4) / 1.25;
    EXPECT_NEAR(cap(plan, "spc")->frame.width(), 6 * u + 5 * 4, 1e-6);
    EXPECT_TRUE(cap(plan, "caps")->selected);
    EXPECT_FALSE(cap(plan, "a")->selected);
}

TEST(KeyboardLayoutGeometry, MarksOfChangedKeys) {
    const KanataLayout layout = *KanataLayout::parse(fullLayout);
    const G::Plan plan = G::plan(layout, "base", std::nullopt, 900, 4);
    const std::pair<const char*, std::optional<QString>> marks[] = {
        {"esc", std::nullopt},  // "_"
        {"caps", std::nullopt}, // an alias whose definition is its own name
        {"q", std::nullopt},    // its own name
        {"a", QString("Hold")},
        {"s", QString("2\u00D7")},
        {"d", QString("Layer")},
        {"f", QString("Hold Layer")},
        {"g", QString("Ctrl+C")},
        {"h", QString("Custom")},
    };
    for (const auto& [source, mark] : marks) EXPECT_EQ(cap(plan, source)->mark, mark) << source;
    // The help text follows the alias @th to its tap-hold, so it describes the behavior and not
    // the alias name.
    EXPECT_EQ(G::help(layout, cap(plan, "a")->key), "A: Tap: A \u00B7 Hold: Ctrl");
}

TEST(KeyboardLayoutGeometry, NarrowViewsUnknownLayersAndPlainLastRows) {
    const KanataLayout layout = *KanataLayout::parse(fullLayout);
    const G::Plan narrow = G::plan(layout, "base", std::nullopt, 200, 4);
    // The minimum wins over the given width: ten units, for example, would need 10 * 18 + 9 * 4 =
    // 216, already more than 200.
    EXPECT_EQ(narrow.keyboardWidth, narrow.maxUnits * 18 + 4 * (narrow.maxUnits - 1)) << "at least 18 per unit";
    EXPECT_GT(narrow.contentWidth, 200) << "the board scrolls";

    // A layer the layout lacks gives an empty plan and not a failure. The height is the fixed 52
    // alone, and the unit count stays at 1 and not 0.
    const G::Plan unknown = G::plan(layout, "nope", std::nullopt, 500, 4);
    EXPECT_EQ(unknown.height, 52);
    EXPECT_EQ(unknown.maxUnits, 1);
    EXPECT_TRUE(unknown.keys.isEmpty());

    // Arrow rows in another order, and a function row without f12, are ordinary rows.
    const KanataLayout plain = *KanataLayout::parse("(defsrc f1 f2\n a b\n up\n down left right)\n(deflayer l f1 f2 a b up down left right)\n");
    // The rows follow the line breaks of defsrc, as the layer here is written on one line. That
    // gives four rows of full height, and up keeps 44 where the arrow cluster would make it 20.
    const auto rows = plain.rows("l");
    EXPECT_FALSE(G::hasArrowCluster(rows));
    const G::Plan p = G::plan(plain, "l", std::nullopt, 500, 4);
    EXPECT_EQ(p.height, 4 * 48 + 52);
    EXPECT_EQ(cap(p, "up")->frame.height(), 44);
    EXPECT_EQ(cap(p, "f1")->frame.height(), 44);
}
