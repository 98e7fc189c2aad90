/*
 * Checks that bindings and groups take the right defaults and survive a trip through JSON. A
 * binding built with AppBinding::make is written by toJson and read back by Json::decodeValue, and
 * comparing the two objects shows whether anything was lost. The rules for stored text are checked
 * through decodeText, where a refused input comes back as a Result without a value. The tests
 * share no state, so their order does not matter.
 */
#include "ApplicationLauncher/AppBinding.h"

#include <gtest/gtest.h>

TEST(AppBinding, defaultModifiersFollowTheKind) {
    const auto app = AppBinding::make(std::nullopt, 1, std::nullopt, QStringLiteral("a.desktop"), QStringLiteral("A"));
    // With no id given the bundle id stands in, and the shortcut id is that id behind the
    // "appLauncher." prefix.
    EXPECT_EQ(app.id, QStringLiteral("a.desktop"));
    EXPECT_EQ(app.shortcutId(), QStringLiteral("appLauncher.a.desktop"));
    // No modifiers were stored, so the kind decides: 0xF3 for this application, 0xCC for the
    // folder below, which has a folder path and an empty bundle id.
    EXPECT_EQ(app.effectiveModifiers().rawValue, 0xF3);
    const auto folder = AppBinding::make(QStringLiteral("f"), 3, std::nullopt, {}, QStringLiteral("F"), QStringLiteral("/tmp"));
    EXPECT_EQ(folder.effectiveModifiers().rawValue, 0xCC);
}

namespace {
template <class T> Result<T, Json::CodingError> decodeText(const char* json) { return Json::decode<T>(QByteArray(json)); }
} // namespace

TEST(AppBinding, jsonWritesPresentKeysOnlyAndReadsThemBack) {
    const auto full = AppBinding::make(QStringLiteral("site"), 1, ModifierSet::leftCommand, QStringLiteral("b.desktop"),
                                       QStringLiteral("Site"), std::nullopt, QStringLiteral("https://example.org"),
                                       QByteArray("\x89PNG", 4), QStringLiteral("ex"));
    const QJsonObject written = full.toJson().toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. folderPath was
    // not set and must not appear, not even as null.
    EXPECT_EQ(written.keys(), (QStringList{"alias", "bundleId", "displayName", "id", "keyCode", "logoData", "modifiers", "websiteURL"}));
    // The four bytes 89 50 4E 47 are iVBORw== in base64.
    EXPECT_EQ(written.value("logoData").toString(), QStringLiteral("iVBORw=="));
    EXPECT_EQ(Json::decodeValue<AppBinding>(written).value(), full);

    const auto bare = AppBinding::make(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("a.desktop"), QStringLiteral("A"));
    EXPECT_EQ(bare.toJson().toObject().keys(), (QStringList{"bundleId", "displayName", "id"}));
    EXPECT_EQ(Json::decodeValue<AppBinding>(bare.toJson()).value(), bare);
}

TEST(AppBinding, jsonReadingRules) {
    struct Case {
        const char* label;
        const char* json;
        bool ok;
    };
    // A null optional key reads as absent, but a wrong type or an out-of-range number fails the
    // whole binding: 70000 is above 65535, the largest 16-bit key code.
    const Case cases[] = {
        {"nulls and unknown keys", R"({"id":"x","bundleId":"b","displayName":"X","keyCode":null,"folderPath":null,"extra":1})", true},
        {"empty modifiers kept", R"({"id":"x","bundleId":"b","displayName":"X","modifiers":0})", true},
        {"missing id", R"({"bundleId":"b","displayName":"X"})", false},
        {"missing bundleId", R"({"id":"x","displayName":"X"})", false},
        {"missing displayName", R"({"id":"x","bundleId":"b"})", false},
        {"mistyped required", R"({"id":3,"bundleId":"b","displayName":"X"})", false},
        {"mistyped optional", R"({"id":"x","bundleId":"b","displayName":"X","keyCode":"S"})", false},
        {"key code out of range", R"({"id":"x","bundleId":"b","displayName":"X","keyCode":70000})", false},
    };
    for (const Case& c : cases) {
        const auto decoded = decodeText<AppBinding>(c.json);
        EXPECT_EQ(decoded.has_value(), c.ok) << c.label;
        if (decoded && std::string_view(c.label) == "nulls and unknown keys") {
            EXPECT_FALSE(decoded->keyCode.has_value());
            EXPECT_FALSE(decoded->isFolder());
        }
        if (decoded && std::string_view(c.label) == "empty modifiers kept") {
            ASSERT_TRUE(decoded->modifiers.has_value());
            // A stored 0 means no modifiers at all. Treating it as absent would bring back the
            // default of 0xF3.
            EXPECT_EQ(decoded->effectiveModifiers().rawValue, 0u);
        }
    }
}

TEST(AppGroup, jsonNeedsEveryKeyAndAKnownMode) {
    const AppGroup group{QStringLiteral("g"), QStringLiteral("Browsers"), {QStringLiteral("a.desktop"), QStringLiteral("b.desktop")},
                         11, CycleMode::cycle};
    const QJsonObject written = group.toJson().toObject();
    EXPECT_EQ(written.value("mode").toString(), QStringLiteral("cycle"));
    EXPECT_EQ(Json::decodeValue<AppGroup>(written).value(), group);

    EXPECT_EQ(decodeText<AppGroup>(R"({"id":"g","name":"N","bundleIds":[],"triggerKeyCode":1,"mode":"recentFirst"})")->mode,
              CycleMode::recentFirst);
    // In order: an unknown mode, no mode, no bundleIds, and a number among the bundle ids.
    for (const char* bad : {R"({"id":"g","name":"N","bundleIds":[],"triggerKeyCode":1,"mode":"random"})",
                            R"({"id":"g","name":"N","bundleIds":[],"triggerKeyCode":1})",
                            R"({"id":"g","name":"N","triggerKeyCode":1,"mode":"cycle"})",
                            R"({"id":"g","name":"N","bundleIds":[3],"triggerKeyCode":1,"mode":"cycle"})"})
        EXPECT_FALSE(decodeText<AppGroup>(bad).has_value()) << bad;
}
