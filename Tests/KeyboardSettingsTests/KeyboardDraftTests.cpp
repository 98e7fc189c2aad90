/*
 * Exercises the editable copy of one key's action: load reads saved text into a mode and its
 * fields, switchBehavior moves between modes, and action composes kanata text again. The draft is
 * compared with a saved key passed in by the caller, so most tests pair a draft with a key value
 * and the same sample layout. The layout matters because aliases are resolved through it, both
 * when reading and when deciding what to write. The later tests cover completeness, hold choices,
 * the actions offered for a key, and layer titles.
 */
#include "Halden/Settings/Keyboard/KeyboardDraft.h"

#include <gtest/gtest.h>

namespace {

KanataLayout sample() {
    return *KanataLayout::parse("(defsrc caps a s)\n"
                                "(defalias th (tap-hold 150 220 esc lalt) nav (layer-switch nav-keys))\n"
                                "(deflayer qwerty esc (tap-hold 200 250 esc lctl) (tap-dance 200 (a esc)))\n"
                                "(deflayer nav-keys @th @nav _)\n");
}

// The arguments are source then action, while the aggregate starts with the index. The index can
// stay 0 because these tests identify the key by its texts.
KanataLayout::Key key(const QString& source, const QString& action, qint64 index = 0) { return {index, source, action}; }

} // namespace

TEST(KeyboardDraft, ModesReadTheSavedAction) {
    const KanataLayout layout = sample();
    struct Case {
        const char* action;
        KeyBehaviorMode mode;
        QString draftAction, tap, hold;
        qint64 tapMs, holdMs, danceMs;
        QString first, second;
    };
    // Fields that the action does not supply get defaults: tap is the source key caps, hold is
    // lctl, and the times are 180, 180 and 200 ms. The draft text keeps the saved spelling in
    // every row, so @th stays @th although its tap, hold and times (esc, lalt, 150, 220) come from
    // the alias definition. The first press takes the whole action unless a two-step tap-dance is
    // read.
    const Case cases[] = {
        {"esc", KeyBehaviorMode::press, "esc", "caps", "lctl", 180, 180, 200, "esc", ""},
        {"(tap-hold 200 250 esc lctl)", KeyBehaviorMode::tapHold, "(tap-hold 200 250 esc lctl)", "esc", "lctl", 200, 250, 200,
         "(tap-hold 200 250 esc lctl)", ""},
        {"(tap-dance 200 (a esc))", KeyBehaviorMode::doublePress, "(tap-dance 200 (a esc))", "caps", "lctl", 180, 180, 200, "a", "esc"},
        {"@th", KeyBehaviorMode::tapHold, "@th", "esc", "lalt", 150, 220, 200, "@th", ""},
        // No reading: five arguments, another head, three dance actions.
        {"(tap-hold 200 200 a lctl lsft)", KeyBehaviorMode::press, "(tap-hold 200 200 a lctl lsft)", "caps", "lctl", 180, 180, 200,
         "(tap-hold 200 200 a lctl lsft)", ""},
        {"(tap-hold-release 200 200 a lctl)", KeyBehaviorMode::press, "(tap-hold-release 200 200 a lctl)", "caps", "lctl", 180, 180,
         200, "(tap-hold-release 200 200 a lctl)", ""},
        {"(tap-dance 200 (a b c))", KeyBehaviorMode::press, "(tap-dance 200 (a b c))", "caps", "lctl", 180, 180, 200,
         "(tap-dance 200 (a b c))", ""},
        {"", KeyBehaviorMode::press, "", "caps", "lctl", 180, 180, 200, "", ""},
    };
    for (const Case& c : cases) {
        KeyboardDraft draft;
        // Set before load to prove that a reused draft is cleared: rows that are not a double
        // press expect an empty second press, not this text.
        draft.secondPressAction = "leftover";
        draft.load(c.action, "caps", &layout);
        SCOPED_TRACE(c.action);
        EXPECT_EQ(draft.behaviorMode, c.mode);
        EXPECT_EQ(draft.draftAction, c.draftAction);
        EXPECT_EQ(draft.tapAction, c.tap);
        EXPECT_EQ(draft.holdAction, c.hold);
        EXPECT_EQ(draft.tapHoldTapMilliseconds, c.tapMs);
        EXPECT_EQ(draft.tapHoldHoldMilliseconds, c.holdMs);
        EXPECT_EQ(draft.doublePressMilliseconds, c.danceMs);
        EXPECT_EQ(draft.firstPressAction, c.first);
        EXPECT_EQ(draft.secondPressAction, c.second);
        EXPECT_FALSE(draft.hasUnsavedChanges(key("caps", c.action), layout)) << "a freshly read draft is unchanged";
    }
}

TEST(KeyboardDraft, SwitchingModesStartsFromTheSavedActionAndComposesKanataText) {
    const KanataLayout layout = sample();
    const auto plain = key("caps", "caps");
    KeyboardDraft draft;
    draft.load(plain.action, plain.source, &layout);
    const QStringList before = draft.signature();
    draft.switchBehavior(KeyBehaviorMode::press, plain, &layout);
    EXPECT_EQ(draft.signature(), before) << "choosing the current mode changes nothing";

    // The switch fills the tap with caps and leaves the hold at lctl with 180 ms for both times,
    // so the draft is complete at once and already differs from the saved plain key.
    draft.switchBehavior(KeyBehaviorMode::tapHold, plain, &layout);
    EXPECT_TRUE(draft.canSave());
    EXPECT_TRUE(draft.hasUnsavedChanges(plain, layout));
    EXPECT_EQ(draft.action(plain, &layout), "(tap-hold 180 180 caps lctl)");

    // The new mode starts from the saved key, not from the unsaved tap-hold of the step before.
    // The first press is therefore caps, and not the composed (tap-hold 180 180 caps lctl).
    draft.switchBehavior(KeyBehaviorMode::doublePress, plain, &layout);
    EXPECT_FALSE(draft.canSave()) << "the second press is empty";
    draft.secondPressAction = "esc";
    EXPECT_EQ(draft.action(plain, &layout), "(tap-dance 200 (caps esc))");

    // Back to Shortcut from a tap-hold gives the key's own name, from a tap-dance the single press.
    const auto hold = key("caps", "(tap-hold 200 250 esc lctl)");
    draft.load(hold.action, hold.source, &layout);
    draft.switchBehavior(KeyBehaviorMode::press, hold, &layout);
    EXPECT_EQ(draft.draftAction, "caps");
    const auto dance = key("caps", "(tap-dance 200 (a esc))");
    draft.load(dance.action, dance.source, &layout);
    draft.switchBehavior(KeyBehaviorMode::press, dance, &layout);
    EXPECT_EQ(draft.draftAction, "a");
}

// An alias that still means the draft stays in the file; an edited hold writes the whole form; the same values
// again bring the alias back.
TEST(KeyboardDraft, AnAliasStaysWhileItMeansTheDraft) {
    const KanataLayout layout = sample();
    const auto aliased = key("caps", "@th");
    KeyboardDraft draft;
    draft.load(aliased.action, aliased.source, &layout);
    EXPECT_EQ(draft.action(aliased, &layout), "@th");
    // Changing the hold alone breaks the match with th. The alias cannot be kept then, because it
    // would still mean lalt, so the full form is written with the alias's own times and tap.
    draft.holdAction = "lsft";
    EXPECT_TRUE(draft.hasUnsavedChanges(aliased, layout));
    EXPECT_EQ(draft.action(aliased, &layout), "(tap-hold 150 220 esc lsft)");
    // The saved key now holds the written form, while the draft still has the values it read from
    // @th. With the hold back at lalt, the four values 150, 220, esc and lalt equal the definition
    // of th again.
    const auto written = key("caps", "(tap-hold 150 220 esc lsft)");
    draft.holdAction = "lalt";
    EXPECT_EQ(draft.action(written, &layout), "@th");
}

TEST(KeyboardDraft, CompleteAndChangedDrafts) {
    const KanataLayout layout = sample();
    KeyboardDraft draft;
    draft.load("a", "a", &layout);
    draft.draftAction = "";
    EXPECT_FALSE(draft.canSave());
    draft.draftAction = " ";
    EXPECT_TRUE(draft.canSave()) << "emptiness is tested on the untrimmed text";
    draft.load("(tap-hold 200 250 esc lctl)", "caps", &layout);
    // Changes are found by comparing values and not by remembering that an edit took place: 260
    // against the saved 250 is a change, and setting 250 again makes the draft unchanged.
    draft.tapHoldHoldMilliseconds = 260;
    EXPECT_TRUE(draft.hasUnsavedChanges(key("caps", "(tap-hold 200 250 esc lctl)"), layout));
    draft.tapHoldHoldMilliseconds = 250;
    EXPECT_FALSE(draft.hasUnsavedChanges(key("caps", "(tap-hold 200 250 esc lctl)"), layout));
    // Shortcut against a tap-hold or tap-dance is always a change.
    draft.behaviorMode = KeyBehaviorMode::press;
    draft.draftAction = "(tap-hold 200 250 esc lctl)";
    EXPECT_TRUE(draft.hasUnsavedChanges(key("caps", "(tap-hold 200 250 esc lctl)"), layout));
}

TEST(KeyboardDraft, HoldOptionsAndKeyActions) {
    const KanataLayout layout = sample();
    KeyboardDraft draft;
    // The saved hold toggles the layer that is itself selected. The ten options are eight
    // modifiers at 0 to 7, the one other layer at 8, and this hold added at 9 so that the current
    // value can still be shown as a choice.
    draft.load("(tap-hold 180 180 a (layer-toggle qwerty))", "a", &layout);
    const auto options = draft.holdOptions(layout, "qwerty");
    ASSERT_EQ(options.size(), 10);
    EXPECT_EQ(options[0], (KeyboardDraft::HoldOption{"lctl", "Ctrl"}));
    EXPECT_EQ(options[7], (KeyboardDraft::HoldOption{"rmet", "Right Super"}));
    EXPECT_EQ(options[8], (KeyboardDraft::HoldOption{"(layer-toggle nav-keys)", "Nav Keys Layer"}));
    EXPECT_EQ(options[9], (KeyboardDraft::HoldOption{"(layer-toggle qwerty)", "Hold for Qwerty"}))
        << "a hold the list lacks (the selected layer itself) is offered once, by its description";

    struct Case {
        const char* source;
        const char* action;
        KeyBehaviorMode mode;
        QList<KeyAction> expected;
    };
    // Restore depends on the saved action differing from the source key, so caps on caps lacks it
    // even with an unsaved mode change. The remove actions follow the draft's current mode, and
    // their order in the list is part of what is checked.
    const Case cases[] = {
        {"caps", "caps", KeyBehaviorMode::press, {}},
        {"caps", "esc", KeyBehaviorMode::press, {KeyAction::restore}},
        {"caps", "(tap-hold 200 250 esc lctl)", KeyBehaviorMode::tapHold, {KeyAction::removeHold, KeyAction::restore}},
        {"a", "(tap-dance 200 (a esc))", KeyBehaviorMode::doublePress, {KeyAction::removeDoublePress, KeyAction::restore}},
        // Switched to Tap / Hold without saving: Discard comes first.
        {"caps", "caps", KeyBehaviorMode::tapHold, {KeyAction::discard, KeyAction::removeHold}},
    };
    for (const Case& c : cases) {
        KeyboardDraft d;
        const auto k = key(c.source, c.action);
        d.load(k.action, k.source, &layout);
        // In the first four rows this asks for the mode that load has already found, which changes
        // nothing. In the last row it turns the plain key into an unsaved tap-hold, and that
        // brings in Discard.
        d.switchBehavior(c.mode, k, &layout);
        EXPECT_EQ(d.keyActions(k, layout), c.expected) << c.action;
    }
}

TEST(KeyboardDraft, LayerTitles) {
    // Hyphens become spaces and each word gets one capital with the rest lowered, which is why
    // QWERTY gives Qwerty.
    EXPECT_EQ(keyboardLayerTitle("nav-keys"), "Nav Keys");
    EXPECT_EQ(keyboardLayerTitle("typing-mode"), "Typing Mode");
    EXPECT_EQ(keyboardLayerTitle("QWERTY"), "Qwerty");
    EXPECT_EQ(KeyBehaviorModes::rawValue(KeyBehaviorMode::tapHold), "Tap / Hold");
}
