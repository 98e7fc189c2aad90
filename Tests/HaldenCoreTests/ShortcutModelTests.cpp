#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <gtest/gtest.h>

namespace {

TEST(ModifierSet, SideNormalisationAndAbstractTypes) {
    struct Case { quint16 raw; quint16 normalized; quint8 abstract; };
    for (const Case c : {Case{16, 48, 4}, Case{72, 204, 2 | 8}, Case{8, 12, 2}, Case{255, 255, 15}, Case{0, 0, 0},
                         Case{256, 0, 0}, Case{256 | 1, 3, 1}}) {
        const ModifierSet m(c.raw);
        EXPECT_EQ(m.rawValue, c.raw);
        EXPECT_EQ(m.sideNormalized().rawValue, c.normalized) << c.raw;
        EXPECT_EQ(m.abstractTypes().rawValue, c.abstract) << c.raw;
        EXPECT_EQ(m.abstractTypes(), m.sideNormalized().abstractTypes());
    }
}

TEST(ModifierSet, SetAlgebraAndListConstruction) {
    const ModifierSet set{ModifierSet::leftOption, ModifierSet::leftOption, ModifierSet::rightCommand};
    EXPECT_EQ(set.rawValue, 16 | 128);
    EXPECT_EQ((ModifierSet{}).rawValue, 0);
    EXPECT_TRUE(set.contains(ModifierSet::leftOption));
    EXPECT_FALSE(set.contains(ModifierSet::option));
    EXPECT_TRUE(ModifierSet::leftOption.isSubset(ModifierSet::option));
    EXPECT_TRUE(ModifierSet::control.isDisjoint(ModifierSet::shift));
    EXPECT_EQ(ModifierSet::option.subtracting(ModifierSet::leftOption), ModifierSet::rightOption);
    EXPECT_EQ(ModifierSet::option.symmetricDifference(ModifierSet::leftOption | ModifierSet::leftShift).rawValue, 32 | 4);
}

TEST(ModifierMatch, ExactAndSideAgnostic) {
    EXPECT_TRUE(modifiersMatch(ModifierMatchStrategy::exact, ModifierSet(16), ModifierSet(16)));
    EXPECT_FALSE(modifiersMatch(ModifierMatchStrategy::exact, ModifierSet(16), ModifierSet(32)));
    EXPECT_TRUE(modifiersMatch(ModifierMatchStrategy::sideAgnostic, ModifierSet(16), ModifierSet(32)));
    EXPECT_FALSE(modifiersMatch(ModifierMatchStrategy::sideAgnostic, ModifierSet(16), ModifierSet(16 | 4)));
}

struct BindingCase {
    const char* json;
    bool ok;
    const char* message = "";
};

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
    const ShortcutBinding b{"window.leftHalf", "windowManagement", "Left Half", quint16(0), ModifierSet(3), ModifierMatchStrategy::sideAgnostic};
    const QJsonObject o = b.toJson().toObject();
    EXPECT_EQ(o.value("keyCode").toInt(), 0);
    EXPECT_EQ(o.value("modifiers").toInt(), 3);
    EXPECT_EQ(o.value("matchStrategy").toObject().keys(), QStringList{"sideAgnostic"});
    EXPECT_EQ(*Json::decodeValue<ShortcutBinding>(o), b);

    auto unbound = Json::decode<ShortcutBinding>(R"({"id":"a","moduleId":"m","displayName":"A","keyCode":null,"modifiers":3,"matchStrategy":{"exact":{}}})");
    ASSERT_TRUE(unbound);
    EXPECT_FALSE(unbound->keyCode.has_value());
    EXPECT_FALSE(unbound->toJson().toObject().contains("keyCode"));

    ShortcutBinding other = b;
    other.matchStrategy = ModifierMatchStrategy::exact;
    EXPECT_NE(other, b);
}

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
    EXPECT_FALSE(KeyCode::name(10));
    EXPECT_FALSE(KeyCode::name(105));
    int named = 0;
    for (int code = 0; code < 65536; ++code) named += KeyCode::name(quint16(code)).has_value();
    EXPECT_EQ(named, 73);
    EXPECT_EQ(ShortcutRecording::didBegin, "quorlin.shortcutRecordingDidBegin");
}

} // namespace
