/*
 * Pins how a DictationProfile is read from JSON, written back and given its shortcut id. Decoding
 * is lenient about what is absent, filling in defaults and a fresh id, but strict about what is
 * present, where a wrong type or unknown enum text fails the whole profile. The built-in profiles
 * are then checked field by field, and the last profile test sends them and a fully filled one
 * through a file and expects equal values back.
 */
#include "HaldenCore/Sections/DictationProfile.h"

#include "SectionTesting.h"

namespace {

const QString dictateId = QStringLiteral("3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A01");

TEST(DictationProfile, EmptyObjectGivesTheDecodingDefaults) {
    const DictationProfile p = decodeOk<DictationProfile>("{}");
    // The id is generated while decoding, so it can be checked for being set but not for a fixed
    // value.
    EXPECT_FALSE(p.id.isNull());
    EXPECT_EQ(p.name, "Dictation");
    EXPECT_EQ(p.keyCode, std::nullopt);
    EXPECT_EQ(p.modifiers, std::nullopt);
    EXPECT_EQ(p.shortcutMode, TranscriptionShortcutMode::toggle);
    EXPECT_EQ(p.ondelModel, std::nullopt);
    EXPECT_EQ(p.ondelLanguage, std::nullopt);
    EXPECT_TRUE(p.useOndelProcessing);
    EXPECT_EQ(p.intent, DictationIntent::dictation);
    EXPECT_EQ(p.postProcessingMode, TranscriptionPostProcessingMode::raw);
    EXPECT_EQ(p.customPrompt, "");
    EXPECT_FALSE(p.contextWindowInfo);
    EXPECT_FALSE(p.contextSelectedText);
    EXPECT_FALSE(p.contextClipboard);
    EXPECT_FALSE(p.contextScreenOCR);
    EXPECT_EQ(p.deliveryMode, TranscriptionDeliveryMode::paste);
    EXPECT_TRUE(p.keepInClipboard);
    EXPECT_EQ(p.legacyShortcutId, std::nullopt);
    EXPECT_EQ(p.shortcutId(), "voiceTranscription.profile." + Json::uuidText(p.id));
    // A UUID in text form without braces has 32 hex digits and 4 hyphens, hence 36 characters
    // after the prefix.
    EXPECT_EQ(p.shortcutId().size(), QString("voiceTranscription.profile.").size() + 36);
}

TEST(DictationProfile, MissingIdIsFreshEachTimeUnlessALegacyIdentifierIsKept) {
    // Decoding the same text twice gives two identities. A profile stored without an id would
    // therefore get a different shortcut id on each load.
    const DictationProfile a = decodeOk<DictationProfile>(R"({"name":"X"})");
    const DictationProfile b = decodeOk<DictationProfile>(R"({"name":"X"})");
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.shortcutId(), b.shortcutId());

    // The ids still differ, but shortcutId() prefers the legacy identifier, so the shortcut stays
    // the same across loads.
    const DictationProfile c = decodeOk<DictationProfile>(R"({"legacyShortcutId":"old.id"})");
    const DictationProfile d = decodeOk<DictationProfile>(R"({"legacyShortcutId":"old.id"})");
    EXPECT_NE(c.id, d.id);
    EXPECT_EQ(c.shortcutId(), "old.id");
    EXPECT_EQ(d.shortcutId(), "old.id");
}

TEST(DictationProfile, NullFlagsTakeTheirGroupDefault) {
    // Null is treated like a missing key, so a flag takes its own default and not simply false:
    // the first two become true, the two context flags false.
    const DictationProfile p = decodeOk<DictationProfile>(
        R"({"keepInClipboard":null,"useOndelProcessing":null,"contextClipboard":null,"contextScreenOCR":null})");
    EXPECT_TRUE(p.keepInClipboard);
    EXPECT_TRUE(p.useOndelProcessing);
    EXPECT_FALSE(p.contextClipboard);
    EXPECT_FALSE(p.contextScreenOCR);
}

TEST(DictationProfile, KeyCodeAndModifiersAreIndependent) {
    const DictationProfile onlyKey = decodeOk<DictationProfile>(R"({"keyCode":2})");
    EXPECT_EQ(onlyKey.keyCode, quint16(2));
    EXPECT_EQ(onlyKey.modifiers, std::nullopt);
    // 51 is 0x33. Modifiers without a key code are kept as they are, and neither half fills in or
    // clears the other.
    const DictationProfile onlyModifiers = decodeOk<DictationProfile>(R"({"modifiers":51})");
    EXPECT_EQ(onlyModifiers.keyCode, std::nullopt);
    EXPECT_EQ(onlyModifiers.modifiers, ModifierSet(quint16(51)));
}

class DictationProfileDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(DictationProfileDecoding, AcceptsOrRejects) {
    // decodeFails() reports the opposite of the decodes flag, hence the negation.
    EXPECT_EQ(!decodeFails<DictationProfile>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// Unknown keys are ignored and a lower-case UUID is accepted, but known keys get no conversion: 1
// and "true" are no booleans, and "51" is no number. A key code has to be a whole number that fits
// 16 bits, so -1, 65536 and 2.5 fail. Enum text is compared with its case, so "Dictation" fails
// although "dictation" is a valid intent, and it does not fall back to the default.
INSTANTIATE_TEST_SUITE_P(Cases, DictationProfileDecoding, ::testing::Values(
    JsonCase{R"({"id":"3b0e7c52-9d41-4c8a-a6f3-2e5d1b9c7a01","unknown":{"x":1}})", true},
    JsonCase{R"({"intent":"screenAwareWriting","shortcutMode":"hybrid","postProcessingMode":"light","deliveryMode":"clipboard"})", true},
    JsonCase{R"([])", false},
    JsonCase{R"("profile")", false},
    JsonCase{R"({"id":"not-a-uuid"})", false},
    JsonCase{R"({"id":42})", false},
    JsonCase{R"({"name":3})", false},
    JsonCase{R"({"keyCode":-1})", false},
    JsonCase{R"({"keyCode":65536})", false},
    JsonCase{R"({"keyCode":2.5})", false},
    JsonCase{R"({"modifiers":"51"})", false},
    JsonCase{R"({"intent":"Dictation"})", false},
    JsonCase{R"({"intent":"ScreenAwareWriting"})", false},
    JsonCase{R"({"shortcutMode":"push"})", false},
    JsonCase{R"({"postProcessingMode":"Improve"})", false},
    JsonCase{R"({"deliveryMode":"type"})", false},
    JsonCase{R"({"keepInClipboard":1})", false},
    JsonCase{R"({"contextScreenOCR":"true"})", false},
    JsonCase{R"({"legacyShortcutId":false})", false}), CaseLabel());

TEST(DictationProfile, BuiltInProfiles) {
    const DictationProfile dictate = DictationProfile::defaultDictate();
    // uuidText() writes upper case, so the expected text has to be upper case too.
    EXPECT_EQ(Json::uuidText(dictate.id), dictateId);
    EXPECT_EQ(dictate.name, "Dictate");
    EXPECT_EQ(dictate.keyCode, quint16(2));
    EXPECT_EQ(dictate.modifiers, ModifierSet(quint16(0xF0))); // Alt+Super: Xfce shows the desktop on Ctrl+Alt+D
    EXPECT_EQ(dictate.postProcessingMode, TranscriptionPostProcessingMode::improve);
    EXPECT_FALSE(dictate.contextWindowInfo);
    EXPECT_TRUE(dictate.contextScreenOCR);
    EXPECT_EQ(dictate.shortcutId(), DictationProfile::dictateShortcutId);
    EXPECT_EQ(dictate.shortcutId(), "voiceTranscription.record");

    const DictationProfile screen = DictationProfile::defaultScreenAware();
    EXPECT_EQ(Json::uuidText(screen.id), "3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A02");
    EXPECT_EQ(screen.name, "Screen-Aware Writing");
    // This profile starts without a key or modifiers, yet it has a fixed shortcut id through its
    // legacy identifier.
    EXPECT_EQ(screen.keyCode, std::nullopt);
    EXPECT_EQ(screen.modifiers, std::nullopt);
    EXPECT_EQ(screen.intent, DictationIntent::screenAwareWriting);
    EXPECT_TRUE(screen.contextWindowInfo);
    EXPECT_TRUE(screen.contextSelectedText);
    EXPECT_FALSE(screen.contextClipboard);
    EXPECT_EQ(screen.shortcutId(), "voiceTranscription.recordScreenAware");

    // Each read is a copy.
    DictationProfile changed = DictationProfile::defaultDictate();
    // Without the legacy identifier, shortcutId() falls back to the prefix plus the profile's own
    // id. The next call to defaultDictate() must not see this change.
    changed.legacyShortcutId.reset();
    EXPECT_EQ(changed.shortcutId(), "voiceTranscription.profile." + dictateId);
    EXPECT_EQ(DictationProfile::defaultDictate().shortcutId(), "voiceTranscription.record");
}

TEST(DictationProfile, EncodingLeavesOutAbsentOptionals) {
    const QJsonObject o = objectOf(DictationProfile::defaultScreenAware().toJson());
    for (const char* key : {"keyCode", "modifiers", "ondelModel", "ondelLanguage"}) EXPECT_FALSE(o.contains(key)) << key;
    EXPECT_EQ(o.value("legacyShortcutId").toString(), "voiceTranscription.recordScreenAware");
    EXPECT_EQ(o.value("id").toString(), "3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A02");
    EXPECT_EQ(o.value("intent").toString(), "screenAwareWriting");
    // A profile has 18 keys when all its optionals are set. This one lacks the four checked above,
    // which leaves 14; the dictate profile lacks just the model and the language, which leaves 16.
    // A new field changes both counts.
    EXPECT_EQ(o.size(), 14);

    const QJsonObject dictate = objectOf(DictationProfile::defaultDictate().toJson());
    EXPECT_EQ(dictate.value("modifiers").toInteger(), 240);
    EXPECT_EQ(dictate.value("keyCode").toInteger(), 2);
    EXPECT_EQ(dictate.size(), 16);
}

TEST(DictationProfile, EveryProfileSurvivesTheFile) {
    // Sets values that are easily lost on the way: key code 0 and modifiers 0 must come back as
    // set values, not as absent ones, and the prompt carries a line break and a non-ASCII letter.
    // Flags are moved away from their defaults, so a key that is not written shows up as a
    // difference.
    DictationProfile full;
    full.name = "Full";
    full.keyCode = 0;
    full.modifiers = ModifierSet(quint16(0));
    full.shortcutMode = TranscriptionShortcutMode::pushToTalk;
    full.ondelModel = "large-v3";
    full.ondelLanguage = "";
    full.useOndelProcessing = false;
    full.postProcessingMode = TranscriptionPostProcessingMode::light;
    full.customPrompt = "Be brief.\nÜber";
    full.contextClipboard = true;
    full.deliveryMode = TranscriptionDeliveryMode::clipboard;
    full.keepInClipboard = false;
    full.legacyShortcutId = "";

    for (const DictationProfile& p : {DictationProfile::defaultDictate(), DictationProfile::defaultScreenAware(),
                                      DictationProfile{}, full})
        EXPECT_EQ(throughFile(p), p) << Json::compact(p.toJson()).constData();
}

TEST(DictationIntent, RawValues) {
    EXPECT_EQ(Json::allCases<DictationIntent>(), (std::array{DictationIntent::dictation, DictationIntent::screenAwareWriting}));
    EXPECT_EQ(Json::fromRawValue<DictationIntent>("screenAwareWriting"), DictationIntent::screenAwareWriting);
    // Raw values match with their case, so text in the wrong case gives no value instead of the
    // nearest intent.
    EXPECT_EQ(Json::fromRawValue<DictationIntent>("screenawarewriting"), std::nullopt);
    EXPECT_EQ(Json::rawValue(DictationIntent::dictation), "dictation");
}

} // namespace
