/*
 * Table-driven checks of how shortcuts are modelled: a key event becomes a KeyPress, modifier bits
 * are normalised and compared, bindings go to and from JSON, and bindings and key codes get the
 * text a person reads. A KeyPress and a binding both carry a key code and a ModifierSet, and the
 * match strategy decides whether the side of a modifier counts. In the raw masks, bits 1 and 2 are
 * Control, 4 and 8 Shift, 16 and 32 Option, 64 and 128 Command. The tests share no mutable state,
 * so their order does not matter.
 */
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/KeyPress.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include "Support/FakeKeyboardMap.h"

#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of KeyPress, outside the anonymous one below. Without it a failed comparison would print raw
// bytes.
void PrintTo(const KeyPress& press, std::ostream* os) {
    *os << "key " << press.keyCode << " with modifiers " << press.modifiers.rawValue;
}

namespace {

// Key events as X11 delivers them (the X key code as the scan code, the keysym of the shift level as the virtual
// key) and as other sources send them (no native fields), with a US keyboard's map.
TEST(KeyPress, IsThePhysicalKeyWithTheModifiersHeld) {
    FakeKeyboardMap us;
    // Pairs of X key code and the keysym the key gives without Shift. Key 12 maps to 0x33 ("3")
    // here, while the event for Shift+3 brings 0x23 ("#").
    us.keys = {{10, 0x31}, {12, 0x33}, {16, 0x37}, {21, 0x3d}, {23, 0xff09}, {45, 0x6b}, {48, 0x27},
               {59, 0x2c}, {61, 0x2f}, {65, 0x20}, {87, 0xff9c /* KP_End */}};
    // Qt's modifier flags do not tell left from right, so the expected presses use the left-hand
    // bits throughout.
    const ModifierSet ctrlShift = ModifierSet::leftControl | ModifierSet::leftShift;
    const struct {
        const char* label;
        int qtKey;
        quint32 scanCode;
        quint32 keysym;
        Qt::KeyboardModifiers modifiers;
        // Empty when the event names no key a shortcut could use, such as a modifier pressed
        // alone.
        std::optional<KeyPress> press;
    } cases[] = {
        {"ctrl+shift+3 is the 3 key, not #", Qt::Key_NumberSign, 12, 0x23, Qt::ControlModifier | Qt::ShiftModifier,
         KeyPress{KeyCode::three, ctrlShift}},
        {"ctrl+shift+1", Qt::Key_Exclam, 10, 0x21, Qt::ControlModifier | Qt::ShiftModifier, KeyPress{KeyCode::one, ctrlShift}},
        {"ctrl+shift+=", Qt::Key_Plus, 21, 0x2b, Qt::ControlModifier | Qt::ShiftModifier, KeyPress{24, ctrlShift}},
        {"super+shift+/", Qt::Key_Question, 61, 0x3f, Qt::MetaModifier | Qt::ShiftModifier,
         KeyPress{44, ModifierSet::leftCommand | ModifierSet::leftShift}},
        {"alt+shift+,", Qt::Key_Less, 59, 0x3c, Qt::AltModifier | Qt::ShiftModifier,
         KeyPress{KeyCode::comma, ModifierSet::leftOption | ModifierSet::leftShift}},
        {"ctrl+shift+'", Qt::Key_QuoteDbl, 48, 0x22, Qt::ControlModifier | Qt::ShiftModifier,
         KeyPress{KeyCode::apostrophe, ctrlShift}},
        {"ctrl+shift+tab (ISO_Left_Tab)", Qt::Key_Backtab, 23, 0xfe20, Qt::ControlModifier | Qt::ShiftModifier,
         KeyPress{KeyCode::tab, ctrlShift}},
        {"a layout whose shift+7 is / gives the 7 key", Qt::Key_Slash, 16, 0x2f, Qt::ControlModifier | Qt::ShiftModifier,
         KeyPress{KeyCode::seven, ctrlShift}},
        {"ctrl+shift+k", Qt::Key_K, 45, 0x4b, Qt::ControlModifier | Qt::ShiftModifier, KeyPress{KeyCode::k, ctrlShift}},
        {"ctrl+3", Qt::Key_3, 12, 0x33, Qt::ControlModifier, KeyPress{KeyCode::three, ModifierSet::leftControl}},
        {"alt+space", Qt::Key_Space, 65, 0x20, Qt::AltModifier, KeyPress{KeyCode::space, ModifierSet::leftOption}},
        {"keypad 1 with num lock is the keypad's 1", Qt::Key_1, 87, 0xffb1, Qt::ControlModifier | Qt::KeypadModifier,
         KeyPress{83, ModifierSet::leftControl}},
        {"a key the map lacks: its keysym", Qt::Key_K, 200, 0x6b, Qt::ControlModifier, KeyPress{KeyCode::k, ModifierSet::leftControl}},
        {"a symbol of no key", Qt::Key_NumberSign, 200, 0x23, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {"no native fields: a comma", Qt::Key_Comma, 0, 0, Qt::AltModifier | Qt::MetaModifier,
         KeyPress{KeyCode::comma, ModifierSet::leftOption | ModifierSet::leftCommand}},
        {"no native fields: escape", Qt::Key_Escape, 0, 0, Qt::NoModifier, KeyPress{KeyCode::escape, ModifierSet()}},
        {"no native fields: shift+tab", Qt::Key_Backtab, 0, 0, Qt::ShiftModifier, KeyPress{KeyCode::tab, ModifierSet::leftShift}},
        {"a lone shift", Qt::Key_Shift, 50, 0xffe1, Qt::ShiftModifier, std::nullopt},
        {"a lone alt", Qt::Key_Alt, 64, 0xffe9, Qt::AltModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The scan code is looked up in the map before the keysym counts: code 12 gives 0x33 and
        // so the 3 key, although Qt reports NumberSign. Code 200 is not in the map, so the event's
        // own keysym decides: 0x6b is K, but 0x23 is the unshifted symbol of no key and gives
        // nothing. With both native fields at 0, the Qt key is what remains.
        EXPECT_EQ(KeyPress::of(c.qtKey, c.scanCode, c.keysym, c.modifiers, &us), c.press);
    }
    // Without a keyboard map a symbol is taken as it comes: upper-case letters are their keys.
    EXPECT_EQ(KeyPress::of(Qt::Key_K, 45, 0x4b, Qt::ShiftModifier, nullptr), (KeyPress{KeyCode::k, ModifierSet::leftShift}));
}

// Normalising sets both side bits of a kind when either is present: 72 is 64 + 8, which becomes 64
// + 128 + 4 + 8 = 204. The abstract form has one bit per kind, here 2 for Shift and 8 for Command.
TEST(ModifierSet, SideNormalisationAndAbstractTypes) {
    struct Case { quint16 raw; quint16 normalized; quint8 abstract; };
    for (const Case c : {Case{16, 48, 4}, Case{72, 204, 2 | 8}, Case{8, 12, 2}, Case{255, 255, 15}, Case{0, 0, 0},
                         Case{256, 0, 0}, Case{256 | 1, 3, 1}}) {
        const ModifierSet m(c.raw);
        // The constructor keeps the bits as given, even 256, which lies above the eight side bits;
        // normalising is what drops it.
        EXPECT_EQ(m.rawValue, c.raw);
        EXPECT_EQ(m.sideNormalized().rawValue, c.normalized) << c.raw;
        EXPECT_EQ(m.abstractTypes().rawValue, c.abstract) << c.raw;
        // The side must not influence the kind, so normalising first may not change the result.
        EXPECT_EQ(m.abstractTypes(), m.sideNormalized().abstractTypes());
    }
}

TEST(ModifierSet, SetAlgebraAndListConstruction) {
    // The repeated leftOption is merged, not added: 16 | 16 | 128 is 144.
    const ModifierSet set{ModifierSet::leftOption, ModifierSet::leftOption, ModifierSet::rightCommand};
    EXPECT_EQ(set.rawValue, 16 | 128);
    EXPECT_EQ((ModifierSet{}).rawValue, 0);
    EXPECT_TRUE(set.contains(ModifierSet::leftOption));
    // ModifierSet::option stands for both side bits (48), and contains() wants every one of them;
    // the set holds just 16.
    EXPECT_FALSE(set.contains(ModifierSet::option));
    EXPECT_TRUE(ModifierSet::leftOption.isSubset(ModifierSet::option));
    EXPECT_TRUE(ModifierSet::control.isDisjoint(ModifierSet::shift));
    EXPECT_EQ(ModifierSet::option.subtracting(ModifierSet::leftOption), ModifierSet::rightOption);
    // 48 against 16 | 4: the shared 16 drops out, and 32 and 4 are left.
    EXPECT_EQ(ModifierSet::option.symmetricDifference(ModifierSet::leftOption | ModifierSet::leftShift).rawValue, 32 | 4);
}

TEST(ModifierMatch, ExactAndSideAgnostic) {
    EXPECT_TRUE(modifiersMatch(ModifierMatchStrategy::exact, ModifierSet(16), ModifierSet(16)));
    EXPECT_FALSE(modifiersMatch(ModifierMatchStrategy::exact, ModifierSet(16), ModifierSet(32)));
    // 16 and 32 both normalise to 48, so left and right Option match here and differ under exact.
    EXPECT_TRUE(modifiersMatch(ModifierMatchStrategy::sideAgnostic, ModifierSet(16), ModifierSet(32)));
    // Ignoring the side does not mean ignoring extra keys: the added Shift bit still prevents a
    // match.
    EXPECT_FALSE(modifiersMatch(ModifierMatchStrategy::sideAgnostic, ModifierSet(16), ModifierSet(16 | 4)));
}

struct BindingCase {
    const char* json;
    bool ok;
    // Left empty, only the failure itself is checked and not its wording.
    const char* message = "";
};

// A missing and a null keyCode both decode as unbound. Numbers must fit 16 unsigned bits, so
// 65536, 70000 and -1 fail instead of wrapping. The strategy is an object with exactly one known
// key whose value is an object; unknown keys beside it or inside it are ignored.
TEST(ShortcutBinding, DecodingRules) {
    const BindingCase cases[] = {
        {R"({"id":"window.leftHalf","moduleId":"windowManagement","displayName":"Left Half","keyCode":0,"modifiers":3,"matchStrategy":{"sideAgnostic":{}}})", true},
        {R"({"id":"a","moduleId":"m","displayName":"A","keyCode":null,"modifiers":3,"matchStrategy":{"exact":{}}})", true},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":3,"matchStrategy":{"exact":{"x":1},"other":2}})", true},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":3})", false, "No value associated with key \"matchStrategy\"."},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":3,"matchStrategy":"sideAgnostic"})", false},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":3,"matchStrategy":{"exact":{},"sideAgnostic":{}}})", false, "Invalid number of keys found, expected one."},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":3,"matchStrategy":{"exact":true}})", false},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":70000,"matchStrategy":{"exact":{}}})", false},
        {R"({"id":"a","moduleId":"m","displayName":"A","modifiers":-1,"matchStrategy":{"exact":{}}})", false},
        {R"({"id":"a","moduleId":"m","displayName":"A","keyCode":65536,"modifiers":1,"matchStrategy":{"exact":{}}})", false},
        {R"({"moduleId":"m","displayName":"A","modifiers":1,"matchStrategy":{"exact":{}}})", false},
    };
    for (const BindingCase& c : cases) {
        auto r = Json::decode<ShortcutBinding>(c.json);
        EXPECT_EQ(r.has_value(), c.ok) << c.json;
        if (!c.ok && *c.message) {
            EXPECT_EQ(r.error().message, QString::fromUtf8(c.message)) << c.json;
        }
    }
}

TEST(ShortcutBinding, EncodingRoundTripAndUnboundKey) {
    // Key code 0 is the A key, so it must not be mistaken for "no key". The round trip below shows
    // the difference, since an absent keyCode decodes to an empty optional and would not equal b.
    const ShortcutBinding b{"window.leftHalf", "windowManagement", "Left Half", quint16(0), ModifierSet(3), ModifierMatchStrategy::sideAgnostic};
    const QJsonObject o = b.toJson().toObject();
    EXPECT_EQ(o.value("keyCode").toInt(), 0);
    EXPECT_EQ(o.value("modifiers").toInt(), 3);
    // The strategy is written as an object with its name as the one key, the form the decoder asks
    // for.
    EXPECT_EQ(o.value("matchStrategy").toObject().keys(), QStringList{"sideAgnostic"});
    EXPECT_EQ(*Json::decodeValue<ShortcutBinding>(o), b);

    auto unbound = Json::decode<ShortcutBinding>(R"({"id":"a","moduleId":"m","displayName":"A","keyCode":null,"modifiers":3,"matchStrategy":{"exact":{}}})");
    ASSERT_TRUE(unbound);
    EXPECT_FALSE(unbound->keyCode.has_value());
    // An unbound key is left out when encoding, so a null that was read in does not come back as
    // null.
    EXPECT_FALSE(unbound->toJson().toObject().contains("keyCode"));

    // The copy differs in nothing but the strategy, which shows that equality takes it into
    // account.
    ShortcutBinding other = b;
    other.matchStrategy = ModifierMatchStrategy::exact;
    EXPECT_NE(other, b);
}

// Modifiers appear in the fixed order Ctrl, Alt, Shift, Super, and once per kind: 243 holds both
// sides of Control, Option and Command, yet reads "Ctrl+Alt+Super". A code without a name falls
// back to "Key 10", and without a key the hint is empty whatever the modifiers are.
TEST(ShortcutBinding, HintStrings) {
    struct Case { std::optional<quint16> key; quint16 mods; const char* hint; };
    const Case cases[] = {
        {49, 16, "Alt+Space"}, {40, 64 | 8, "Shift+Super+K"}, {24, 243, "Ctrl+Alt+Super+="}, {10, 1, "Ctrl+Key 10"}, {24, 0, "="}, {std::nullopt, 243, ""},
        {36, 1 | 4 | 16 | 64, "Ctrl+Alt+Shift+Super+Enter"}, {23, 0, "5"}, {22, 0, "6"},
    };
    for (const Case& c : cases) {
        const ShortcutBinding b{"x", "m", "X", c.key, ModifierSet(c.mods), ModifierMatchStrategy::exact};
        EXPECT_EQ(b.shortcutHintString(), QString::fromUtf8(c.hint)) << c.mods;
    }
}

TEST(KeyCode, DisplayNames) {
    // The desktop's names for the keys a person reads.
    const std::pair<quint16, const char*> desktopNames[] = {{36, "Enter"}, {51, "Backspace"}, {117, "Delete"}, {53, "Esc"},
                                                            {49, "Space"}, {123, "Left"}, {96, "F5"}, {43, ","}};
    for (const auto& [code, name] : desktopNames) EXPECT_EQ(KeyCode::name(code), std::optional<QString>(name)) << code;
    EXPECT_EQ(KeyCode::name(0), std::optional<QString>("A"));
    EXPECT_EQ(KeyCode::name(46), std::optional<QString>("M"));
    EXPECT_EQ(KeyCode::name(29), std::optional<QString>("0"));
    EXPECT_EQ(KeyCode::name(39), std::optional<QString>("'"));
    // Codes without a name give an empty optional, not an empty string; callers have to supply
    // their own text.
    EXPECT_FALSE(KeyCode::name(10));
    EXPECT_FALSE(KeyCode::name(105));
    int named = 0;
    // The counter is an int because a quint16 would wrap from 65535 to 0 and the loop would not
    // end.
    for (int code = 0; code < 65536; ++code) named += KeyCode::name(quint16(code)).has_value();
    // The count over the whole 16-bit range catches a name added or lost by accident; a deliberate
    // change to the table has to change it too.
    EXPECT_EQ(named, 73);
    // Pinned by value, because a changed string would still compile wherever the constant is used.
    EXPECT_EQ(ShortcutRecording::didBegin, "quorlin.shortcutRecordingDidBegin");
}

} // namespace
