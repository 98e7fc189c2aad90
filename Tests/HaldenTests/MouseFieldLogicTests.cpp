/*
 * Tests the logic behind the mouse editor's fields as plain functions, without widgets or a
 * device. DPI values are snapped to a list and stepped along it. Button actions go through a
 * cycle: options are built from the current and the saved action, and a choice is turned back into
 * an action, using the saved one to restore a value that has no name. The key tests cover the
 * labels and menus for HID usages.
 */
#include "Halden/Settings/Mouse/MouseFieldLogic.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MouseButtonLogic;
using A = MouseButtonAction;
using K = MouseButtonAction::Kind;

TEST(DPIField, SnappingAndStepping) {
    const QList<int> values{400, 800, 1600, 3200};
    // 1234 is 366 from 1600 and 434 from 800, so it goes up. 1200 is 400 from both, and the lower
    // value wins. The qint64 limits are here because a plain subtraction such as min - 400 would
    // overflow.
    const QList<std::pair<qint64, qint64>> snaps{
        {1234, 1600}, {1200, 800}, {99999, 3200}, {std::numeric_limits<qint64>::max(), 3200},
        {std::numeric_limits<qint64>::min(), 400}, {-5, 400}, {400, 400},
    };
    for (const auto& [typed, stored] : snaps) EXPECT_EQ(DPIFieldLogic::nearest(typed, values), stored) << typed;
    // With no list to snap to, the typed value is kept.
    EXPECT_EQ(DPIFieldLogic::nearest(1234, {}), 1234);
    EXPECT_EQ(DPIFieldLogic::nearest(1234, {500}), 500);
    EXPECT_EQ(DPIFieldLogic::nearest(std::numeric_limits<qint64>::max(), {500}), 500);

    EXPECT_EQ(DPIFieldLogic::stepUp(3200, values), 3200);
    EXPECT_EQ(DPIFieldLogic::stepDown(400, values), 400);
    // A value between two entries steps to its neighbour and isn't snapped first: snapping 1000
    // would give 800, and a step down from there 400.
    EXPECT_EQ(DPIFieldLogic::stepUp(1000, values), 1600);
    EXPECT_EQ(DPIFieldLogic::stepDown(1000, values), 800);
    EXPECT_EQ(DPIFieldLogic::stepUp(1000, {}), 1000);
}

TEST(MouseButtonRow, ACustomValueIsOfferedAndRestored) {
    // The key and the unknown action in this list get no entry of their own in the menu. Keys are
    // covered by the single "Key…" entry, which stands after the plain actions, and the "Custom"
    // entry comes from the current or saved value.
    const QList<A> actions{A(K::leftClick), A(K::rightClick), A::key(4), A::unknown(1), A(K::disabled)};
    const A raw = A::unknown(0x81000001);

    // The mouse holds a value the program cannot name: "Custom (unchanged)" is chosen.
    auto options = actionOptions(actions, raw, raw);
    QStringList labels;
    for (const auto& o : options) labels << o.label;
    EXPECT_EQ(labels, (QStringList{"Left Click", "Right Click", "Disabled", "Key\u2026", "Custom (unchanged)"}));
    EXPECT_EQ(choice(raw), Choice::custom());

    A now = choose(Choice::of(A(K::leftClick)), raw, raw);
    EXPECT_EQ(now, A(K::leftClick));
    EXPECT_EQ(actionOptions(actions, now, raw).last().label, "Custom (unchanged)"); // still offered from the saved value
    EXPECT_EQ(choose(Choice::custom(), now, raw), raw);

    // Working copy unknown, the mouse's value plain: once another action is chosen the option goes away.
    now = choose(Choice::of(A(K::rightClick)), raw, A(K::leftClick));
    EXPECT_EQ(actionOptions(actions, now, A(K::leftClick)).last().label, "Key\u2026");
    EXPECT_EQ(choose(Choice::custom(), now, A(K::leftClick)), now); // nothing to restore
}

TEST(MouseButtonRow, KeysAndTheirMenu) {
    const A plain(K::back);
    const A key = choose(Choice::key(), plain, plain);
    EXPECT_EQ(key, A::key(0x04)); // "Key…" on a plain action assigns A
    EXPECT_EQ(choose(Choice::key(), A::key(0x2C), plain), A::key(0x2C)); // again: nothing changes
    EXPECT_EQ(usage(plain), 0x04);
    EXPECT_EQ(usage(A::key(0x29)), 0x29);

    // 0x64 has no name in the table, so it is added at the end with a hexadecimal label. Without
    // that the menu couldn't show the key in use.
    const auto keys = keyOptions(0x64);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.first().label, "A");
    EXPECT_EQ(keys.last().usage, 0x64);
    EXPECT_EQ(keys.last().label, "Key 0x64");
    EXPECT_NE(keyOptions(0x04).last().usage, 0x04); // a usage of the table is not repeated
    // The index counts from zero and the symbol from one.
    EXPECT_EQ(slotSymbol(2), "3.square");
}

TEST(HIDKeyNames, TheWordsOfALinuxKeyboard) {
    const QList<std::pair<int, QString>> names{
        {0x28, "Enter"}, {0x29, "Esc"}, {0x2A, "Backspace"}, {0x2C, "Space"}, {0x27, "0"}, {0x1E, "1"}, {0x1D, "Z"},
        {0x31, "\\"}, {0x35, "`"}, {0x45, "F12"}, {0x52, "Up Arrow"}, {0xE0, "Left Ctrl"}, {0xE2, "Left Alt"},
        {0xE3, "Left Super"}, {0xE7, "Right Super"}, {0x32, "Key 0x32"}, {0xFF, "Key 0xFF"},
    };
    for (const auto& [usage, name] : names) EXPECT_EQ(HIDKeyNames::label(quint8(usage)), name) << usage;
    QStringList titles;
    for (const auto& g : HIDKeyNames::groups()) titles << g.title;
    EXPECT_EQ(titles, (QStringList{"Letters", "Numbers", "Keys", "Symbols", "Function Keys", "Arrows", "Modifiers"}));
}
