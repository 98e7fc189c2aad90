/*
 * Checks how the transcription section is read from two JSON layouts and written in one. An object
 * with a non-null "profiles" is read as the current form; an object without it is read as the old
 * flat form, whose mode settings go into both built-in profiles and whose engine settings are kept
 * in pendingEngineImport. Further tests cover the microphone encoding, the merge of profiles from
 * the old root member, and equality. Both tables of accepted and rejected texts run through the
 * TranscriptionDecoding fixture, and round trips show that a value read from either form is saved
 * in the current one.
 */
#include "HaldenCore/Sections/TranscriptionConfig.h"

#include "SectionTesting.h"

namespace {

using Mic = TranscriptionMicrophone;

// Fixed ids let the tests provoke or avoid clashes. QUuid::fromString returns a null id for
// malformed text, so the argument must be a complete UUID. All other fields keep their defaults.
DictationProfile profileWithId(const char* uuid, const char* name) {
    DictationProfile p;
    p.id = QUuid::fromString(QString::fromLatin1(uuid));
    p.name = QString::fromLatin1(name);
    return p;
}

TEST(TranscriptionConfig, DefaultSection) {
    const TranscriptionConfig c;
    EXPECT_FALSE(c.enabled);
    ASSERT_EQ(c.profiles.size(), 2);
    EXPECT_EQ(c.profiles[0], DictationProfile::defaultDictate());
    EXPECT_EQ(c.profiles[1], DictationProfile::defaultScreenAware());
    EXPECT_EQ(c.maxRecordingDuration, 180);
    EXPECT_EQ(c.pendingEngineImport, std::nullopt);
    EXPECT_EQ(c.pendingModelImport, std::nullopt);
    EXPECT_EQ(throughFile(c), c);
    // Unset pending records are left out rather than written as null, so three keys remain.
    EXPECT_EQ(sortedKeys(c.toJson()), (QStringList{"enabled", "maxRecordingDuration", "profiles"}));
}

TEST(TranscriptionConfig, CurrentForm) {
    // The key "profiles" selects the current form even with an empty list. That is why no engine
    // import is pending here, whereas an old-form object leaves one.
    const TranscriptionConfig empty = decodeOk<TranscriptionConfig>(R"({"profiles":[]})");
    EXPECT_FALSE(empty.enabled);
    EXPECT_TRUE(empty.profiles.isEmpty()); // not the built-ins again
    EXPECT_EQ(empty.maxRecordingDuration, 180);
    EXPECT_EQ(empty.pendingEngineImport, std::nullopt);

    // The duration is taken as it stands: zero, fractions and negative numbers are neither clamped
    // nor replaced by 180.
    EXPECT_EQ(decodeOk<TranscriptionConfig>(R"({"profiles":[],"maxRecordingDuration":0})").maxRecordingDuration, 0);
    EXPECT_EQ(decodeOk<TranscriptionConfig>(R"({"profiles":[],"maxRecordingDuration":45.5})").maxRecordingDuration, 45.5);
    EXPECT_EQ(decodeOk<TranscriptionConfig>(R"({"profiles":[],"maxRecordingDuration":-3})").maxRecordingDuration, -3);

    // Old-form keys are not read once "profiles" is there.
    const TranscriptionConfig mixed = decodeOk<TranscriptionConfig>(
        R"({"profiles":[],"selectedModelId":"base","pasteCopy":{},"shortcutMode":"nonsense"})");
    // In the old form an invalid shortcutMode is an error, so the successful decoding already
    // shows that the key was passed over.
    EXPECT_EQ(mixed.pendingEngineImport, std::nullopt);

    const TranscriptionConfig model = decodeOk<TranscriptionConfig>(R"({"profiles":[],"pendingModelImport":{"model":"m"}})");
    ASSERT_TRUE(model.pendingModelImport);
    EXPECT_EQ(model.pendingModelImport->model, "m");
    EXPECT_EQ(model.pendingModelImport->language, std::nullopt);
    // An absent language stays absent when written and does not turn into null or an empty text.
    const QJsonObject written = objectOf(model.toJson()).value("pendingModelImport").toObject();
    EXPECT_EQ(written.keys(), QStringList{"model"});
}

TEST(TranscriptionConfig, PendingRecordsSurviveTheFile) {
    TranscriptionConfig c;
    c.enabled = true;
    c.maxRecordingDuration = 12.25;
    c.profiles.append(profileWithId("00000000-0000-4000-8000-000000000001", "Third"));
    // The record is filled by position, and its two closing flags differ so that a mix-up between
    // them in writing or reading would show. The vocabulary has one entry with spoken forms and
    // one without.
    c.pendingEngineImport = LegacyEngineSettings{
        "small.en", "de", {{"v1", "Quorlin", {"core lin", "quarlin"}, true}, {"v2", "Halden", {}, false}},
        Mic::device("usb-1", "Desk Mic"), false, true};
    c.pendingModelImport = PendingModelImport{"large", "en"};
    EXPECT_EQ(throughFile(c), c);

    // Each kind of microphone is written under a key of its own, so each makes the trip
    // separately.
    for (const Mic& m : {Mic::systemDefault(), Mic::builtIn(), Mic::device("u", "n")}) {
        c.pendingEngineImport->microphone = m;
        EXPECT_EQ(throughFile(c), c);
    }
}

// Instantiated twice, as Cases for the current form and as OldFormFailures for the old one.
// GoogleTest needs different prefixes to keep the test names apart.
class TranscriptionDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(TranscriptionDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<TranscriptionConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// Builds a complete engine record around the given microphone JSON. A macro does this because
// adjacent string literals are joined at compile time, which gives JsonCase its const char*; the
// argument must therefore be a string literal too. The result is a bare member, so each row adds
// the outer braces.
#define ENGINE(mic) R"("pendingEngineImport":{"selectedModelId":"","language":"auto","vocabulary":[],"microphone":)" mic R"(,"playSounds":true,"muteAudioWhenDictating":true})"

// An engine record needs all six keys, and its language may not be null. Its microphone needs
// exactly one known case key with an object under it; unknown keys beside or inside that are
// ignored. The pending model needs "model" but takes a null language. One malformed profile fails
// the whole section instead of being skipped, as {"id":"bad"} after a valid {} shows.
INSTANTIATE_TEST_SUITE_P(Cases, TranscriptionDecoding, ::testing::Values(
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"systemDefault":{}})") "}", true},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"builtIn":{"ignored":1}})") "}", true},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"device":{"uid":"a","name":"b"},"other":3})") "}", true},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({})") "}", false},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"systemDefault":{},"builtIn":{}})") "}", false},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"builtIn":true})") "}", false},
    JsonCase{R"({"profiles":[], )" ENGINE(R"({"device":{"uid":"a"}})") "}", false},
    JsonCase{R"({"profiles":[], )" ENGINE(R"("systemDefault")") "}", false},
    // five of the six keys
    JsonCase{R"({"profiles":[],"pendingEngineImport":{"selectedModelId":"","language":"auto","vocabulary":[],"microphone":{"builtIn":{}},"playSounds":true}})", false},
    JsonCase{R"({"profiles":[],"pendingEngineImport":{"selectedModelId":"","language":null,"vocabulary":[],"microphone":{"builtIn":{}},"playSounds":true,"muteAudioWhenDictating":true}})", false},
    JsonCase{R"({"profiles":[],"pendingEngineImport":{"selectedModelId":"","language":"auto","vocabulary":[{"id":"a","term":"b","spokenForms":[]}],"microphone":{"builtIn":{}},"playSounds":true,"muteAudioWhenDictating":true}})", false},
    JsonCase{R"({"profiles":[],"pendingModelImport":{"language":"en"}})", false},
    JsonCase{R"({"profiles":[],"pendingModelImport":{"model":"m","language":null}})", true},
    JsonCase{R"({"profiles":{}})", false},
    JsonCase{R"({"profiles":[{"intent":"Dictation"}]})", false},
    JsonCase{R"({"profiles":[{},{"id":"bad"}]})", false},
    JsonCase{R"({"profiles":[],"enabled":1})", false},
    JsonCase{R"({"profiles":[],"enabled":"true"})", false},
    JsonCase{R"({"profiles":[],"maxRecordingDuration":"60"})", false},
    JsonCase{R"([])", false},
    JsonCase{R"(true)", false}), CaseLabel());

#undef ENGINE

TEST(TranscriptionMicrophone, TooManyOrNoCaseKeysNameTheProblem) {
    // Known keys alone are counted: {"other":{}} has none of them and the second text has two.
    // Both cases report the same message and kind, so a caller cannot tell them apart by these.
    for (const char* json : {"{}", R"({"systemDefault":{},"builtIn":{}})", R"({"other":{}})"}) {
        Json::CodingError error;
        ASSERT_TRUE(decodeFails<Mic>(json, &error)) << json;
        EXPECT_EQ(error.message, "Invalid number of keys found, expected one.");
        EXPECT_EQ(error.kind, Json::CodingError::Kind::typeMismatch);
    }
    EXPECT_EQ(decodeOk<Mic>(R"({"builtIn":{"x":1}})"), Mic::builtIn());
    EXPECT_EQ(decodeOk<Mic>(R"({"device":{"uid":"u","name":"n"},"extra":{}})"), Mic::device("u", "n"));
    // A case without values still gets an object, since the decoder refuses anything else under
    // the key, such as true. In the device case name precedes uid because QJsonObject keeps its
    // keys sorted.
    EXPECT_EQ(Json::compact(Mic::systemDefault().toJson()), R"({"systemDefault":{}})");
    EXPECT_EQ(Json::compact(Mic::device("u", "n").toJson()), R"({"device":{"name":"n","uid":"u"}})");
}

TEST(TranscriptionMicrophone, EqualityAndHashing) {
    EXPECT_EQ(Mic::device("u", "n"), Mic::device("u", "n"));
    EXPECT_NE(Mic::device("u", "n"), Mic::device("u", "m"));
    EXPECT_NE(Mic::builtIn(), Mic::systemDefault());
    EXPECT_EQ(qHash(Mic::device("u", "n")), qHash(Mic::device("u", "n")));
    // Equal values must hash alike for QSet and QHash to work. Different hashes for different
    // values are no such duty; this line shows that the case itself enters the hash, as these two
    // have no values to tell them apart.
    EXPECT_NE(qHash(Mic::builtIn()), qHash(Mic::systemDefault()));
}

// --- old form ---------------------------------------------------------------------------------

TEST(TranscriptionOldForm, OnlyEnabledGivesTheLegacyDefaults) {
    // Without "profiles" the old form applies, and each setting missing from it takes its legacy
    // default.
    const TranscriptionConfig c = decodeOk<TranscriptionConfig>(R"({"enabled":true})");
    EXPECT_TRUE(c.enabled);
    ASSERT_EQ(c.profiles.size(), 2);
    for (const DictationProfile& p : c.profiles) {
        EXPECT_EQ(p.shortcutMode, TranscriptionShortcutMode::toggle);
        EXPECT_EQ(p.deliveryMode, TranscriptionDeliveryMode::paste);
        EXPECT_TRUE(p.keepInClipboard);
        EXPECT_EQ(p.postProcessingMode, TranscriptionPostProcessingMode::improve);
        EXPECT_FALSE(p.contextWindowInfo);
        EXPECT_FALSE(p.contextSelectedText);
        EXPECT_FALSE(p.contextClipboard);
        EXPECT_TRUE(p.contextScreenOCR);
    }
    // The legacy defaults agree with the built-in values of the first profile, so filling them in
    // leaves it equal to defaultDictate().
    EXPECT_EQ(c.profiles[0], DictationProfile::defaultDictate());
    EXPECT_EQ(c.profiles[0].shortcutId(), "voiceTranscription.record");
    EXPECT_EQ(c.profiles[1].name, "Screen-Aware Writing");
    EXPECT_EQ(c.profiles[1].shortcutId(), "voiceTranscription.recordScreenAware");
    EXPECT_EQ(c.profiles[1].intent, DictationIntent::screenAwareWriting);
    EXPECT_EQ(c.maxRecordingDuration, 180);
    // The import is pending although the text has none of its keys; the record is then made up of
    // defaults.
    ASSERT_TRUE(c.pendingEngineImport);
    EXPECT_EQ(*c.pendingEngineImport, (LegacyEngineSettings{"", "auto", {}, Mic::systemDefault(), true, true}));
    EXPECT_EQ(c.pendingModelImport, std::nullopt);
    // The empty model id and vocabulary are written out as well. Leaving them out would make the
    // saved file unreadable, since the current form demands all six keys.
    EXPECT_EQ(Json::compact(objectOf(c.toJson()).value("pendingEngineImport")),
              R"({"language":"auto","microphone":{"systemDefault":{}},"muteAudioWhenDictating":true,"playSounds":true,"selectedModelId":"","vocabulary":[]})");
}

// A row of old-form JSON with the two modes that both profiles must share and the duration the
// section must end up with.
struct OldFormCase {
    const char* json;
    TranscriptionShortcutMode shortcutMode;
    TranscriptionDeliveryMode deliveryMode;
    double seconds;
};

void PrintTo(const OldFormCase& c, std::ostream* os) { *os << c.json; }

class TranscriptionOldFormModes : public ::testing::TestWithParam<OldFormCase> {};

TEST_P(TranscriptionOldFormModes, ModeSettingsComeFromOnePlace) {
    const OldFormCase c = GetParam();
    const TranscriptionConfig t = decodeOk<TranscriptionConfig>(c.json);
    ASSERT_EQ(t.profiles.size(), 2);
    for (const DictationProfile& p : t.profiles) {
        EXPECT_EQ(p.shortcutMode, c.shortcutMode);
        EXPECT_EQ(p.deliveryMode, c.deliveryMode);
    }
    EXPECT_EQ(t.maxRecordingDuration, c.seconds);
}

using SM = TranscriptionShortcutMode;
using DM = TranscriptionDeliveryMode;

// The mode settings come either from pasteCopy or from the root, not from a mixture. In the second
// row pasteCopy has no duration, and the result is the default 180, not the root's 30. In the
// third row the root's "bogus" does no harm because it is not read. A null pasteCopy counts as
// absent, so there the root's 30 applies, and a null "profiles" still means the old form.
INSTANTIATE_TEST_SUITE_P(Cases, TranscriptionOldFormModes, ::testing::Values(
    OldFormCase{R"({"shortcutMode":"hybrid","deliveryMode":"clipboard","maxRecordingDuration":60})", SM::hybrid, DM::clipboard, 60},
    OldFormCase{R"({"pasteCopy":{"deliveryMode":"clipboard"},"deliveryMode":"paste","maxRecordingDuration":30})", SM::toggle, DM::clipboard, 180},
    OldFormCase{R"({"pasteCopy":{"shortcutMode":"pushToTalk","maxRecordingDuration":20},"shortcutMode":"bogus"})", SM::pushToTalk, DM::paste, 20},
    OldFormCase{R"({"pasteCopy":null,"maxRecordingDuration":30})", SM::toggle, DM::paste, 30},
    OldFormCase{R"({"profiles":null,"shortcutMode":"pushToTalk"})", SM::pushToTalk, DM::paste, 180}), CaseLabel());

TEST(TranscriptionOldForm, ContextFlagsGoToBothProfiles) {
    // The flags stand once at the root and are copied into each profile. contextSelectedText is
    // missing and becomes false; contextScreenOCR has to be switched off explicitly because its
    // legacy default is true.
    const TranscriptionConfig t = decodeOk<TranscriptionConfig>(
        R"({"contextWindowInfo":true,"contextClipboard":true,"contextScreenOCR":false,"keepInClipboard":false,"postProcessingMode":"raw","muteAudioWhenDictating":false})");
    for (const DictationProfile& p : t.profiles) {
        EXPECT_TRUE(p.contextWindowInfo);
        EXPECT_FALSE(p.contextSelectedText);
        EXPECT_TRUE(p.contextClipboard);
        EXPECT_FALSE(p.contextScreenOCR);
        EXPECT_FALSE(p.keepInClipboard);
        EXPECT_EQ(p.postProcessingMode, TranscriptionPostProcessingMode::raw);
    }
    // Everything else stays as built in.
    EXPECT_EQ(t.profiles[0].keyCode, quint16(2));
    EXPECT_EQ(t.profiles[1].intent, DictationIntent::screenAwareWriting);
    // Muting goes to the engine record and not to the profiles, although it stands beside the
    // context flags in the text.
    EXPECT_FALSE(t.pendingEngineImport->muteAudioWhenDictating);
}

TEST(TranscriptionOldForm, EngineSettingsAreCarriedOver) {
    // Both pending keys belong to the current form and are not read here. The 5 would be no valid
    // engine record, yet it neither fails the decoding nor displaces the record built from the old
    // keys.
    const TranscriptionConfig t = decodeOk<TranscriptionConfig>(
        R"({"language":"de","playSounds":false,"microphone":{"device":{"uid":"u1","name":"Headset"}},
            "vocabulary":[{"id":"a","term":"Quorlin","spokenForms":["core lin"],"enabled":true}],
            "pendingModelImport":{"model":"ignored"},"pendingEngineImport":5})");
    ASSERT_TRUE(t.pendingEngineImport);
    // Defaults are applied key by key: the missing model id is empty and muting stays on, while
    // the given language and playSounds are kept.
    EXPECT_EQ(t.pendingEngineImport->selectedModelId, "");
    EXPECT_EQ(t.pendingEngineImport->language, "de");
    EXPECT_EQ(t.pendingEngineImport->microphone, Mic::device("u1", "Headset"));
    EXPECT_FALSE(t.pendingEngineImport->playSounds);
    EXPECT_TRUE(t.pendingEngineImport->muteAudioWhenDictating);
    ASSERT_EQ(t.pendingEngineImport->vocabulary.size(), 1);
    EXPECT_EQ(t.pendingEngineImport->vocabulary[0].spokenForms, QStringList{"core lin"});
    EXPECT_EQ(t.pendingModelImport, std::nullopt);

    // Saved in the current form, without old keys, and read back equal.
    const QJsonObject written = objectOf(t.toJson());
    EXPECT_EQ(written.keys(), (QStringList{"enabled", "maxRecordingDuration", "pendingEngineImport", "profiles"}));
    // This second read takes the other path, because the saved text has "profiles". Equality shows
    // that the import record passes from the old form into the current one without loss.
    EXPECT_EQ(throughFile(t), t);
}

// Old-form values are checked for type and exact spelling, so "Toggle" fails. Two rows must decode
// despite the suite's name: a wrong root flag is not read beside pasteCopy, and null engine keys
// stand for defaults, although the current engine record refuses a null language.
INSTANTIATE_TEST_SUITE_P(OldFormFailures, TranscriptionDecoding, ::testing::Values(
    JsonCase{R"({"shortcutMode":"Toggle"})", false},
    JsonCase{R"({"deliveryMode":"type"})", false},
    JsonCase{R"({"postProcessingMode":"heavy"})", false},
    JsonCase{R"({"pasteCopy":5})", false},
    JsonCase{R"({"pasteCopy":{"keepInClipboard":"yes"}})", false},
    JsonCase{R"({"pasteCopy":{},"contextScreenOCR":"ignored"})", true},
    JsonCase{R"({"maxRecordingDuration":"60"})", false},
    JsonCase{R"({"selectedModelId":3})", false},
    JsonCase{R"({"language":null,"selectedModelId":null})", true},
    JsonCase{R"({"playSounds":"no"})", false},
    JsonCase{R"({"vocabulary":{}})", false},
    JsonCase{R"({"vocabulary":[{"id":"a","term":"b","spokenForms":[1],"enabled":true}]})", false},
    JsonCase{R"({"microphone":{}})", false}), CaseLabel());

// --- merging the old root member ---------------------------------------------------------------

TEST(TranscriptionMerge, AppendsUnknownProfilesWithTheirOldIdentifier) {
    TranscriptionConfig c;
    const DictationProfile p1 = profileWithId("11111111-2222-4333-8444-555555555555", "P1");
    DictationProfile p2 = profileWithId("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", "P2");
    // A value set beforehand, to show that the merge overwrites it with the identifier built from
    // the id.
    p2.legacyShortcutId = "replaced";
    const DictationProfile p3 = profileWithId("11111111-2222-4333-8444-555555555555", "P3 same id as P1");

    // The ids are compared within the incoming list too. p3 repeats the id of p1 and is dropped,
    // so two built-in profiles plus p1 and p2 make four, in that order.
    c.mergeLegacyOndelIntegration(false, {p1, p2, p3});
    EXPECT_FALSE(c.enabled);
    ASSERT_EQ(c.profiles.size(), 4);
    EXPECT_EQ(c.profiles[0], DictationProfile::defaultDictate());
    EXPECT_EQ(c.profiles[1], DictationProfile::defaultScreenAware());
    EXPECT_EQ(c.profiles[2].name, "P1");
    EXPECT_EQ(c.profiles[2].shortcutId(), "ondel.profile.11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(c.profiles[3].name, "P2");
    // The identifier carries the id in upper case and without braces, although p2 was given in
    // lower case. QUuid's own text form is lower case and has braces by default, so it cannot be
    // used as it comes.
    EXPECT_EQ(c.profiles[3].legacyShortcutId, "ondel.profile.AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
}

TEST(TranscriptionMerge, KnownIdsAreSkippedAndTheFlagOnlySwitchesOn) {
    TranscriptionConfig c;
    // This is the id of a profile the default section already has. The merge goes by id alone, so
    // the different name neither renames that profile nor adds another.
    DictationProfile sameAsDictate = profileWithId("3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A01", "Other");
    c.mergeLegacyOndelIntegration(false, {sameAsDictate});
    EXPECT_EQ(c, TranscriptionConfig{});

    c.mergeLegacyOndelIntegration(true, {});
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.profiles, TranscriptionConfig::defaultProfiles());

    // The flag works like a logical or: false after true leaves the section enabled.
    c.mergeLegacyOndelIntegration(false, {});
    EXPECT_TRUE(c.enabled);
}

TEST(TranscriptionConfig, EqualityCoversEveryField) {
    const TranscriptionConfig base;
    // Six copies, each changed in one field. The swapped profiles show that order counts, and an
    // engine record holding just defaults still differs from having none.
    std::vector<TranscriptionConfig> changed(6, base);
    changed[0].enabled = true;
    changed[1].profiles.removeLast();
    changed[2].profiles.swapItemsAt(0, 1);
    changed[3].maxRecordingDuration = 180.5;
    changed[4].pendingEngineImport = LegacyEngineSettings{};
    changed[5].pendingModelImport = PendingModelImport{"m", std::nullopt};
    for (const TranscriptionConfig& c : changed) EXPECT_NE(c, base);

    // An absent language and an empty one are different values, so equality must not fold them
    // together.
    TranscriptionConfig a = changed[5], b = changed[5];
    b.pendingModelImport->language = "";
    EXPECT_NE(a, b);
}

TEST(TranscriptionModes, RawValuesAreCaseSensitive) {
    EXPECT_EQ(Json::fromRawValue<TranscriptionShortcutMode>("pushToTalk"), TranscriptionShortcutMode::pushToTalk);
    // A near match gives nullopt and no fallback value. This agrees with the old-form table, where
    // "Toggle" is refused.
    EXPECT_EQ(Json::fromRawValue<TranscriptionShortcutMode>("PushToTalk"), std::nullopt);
    EXPECT_EQ(Json::allCases<TranscriptionPostProcessingMode>(),
              (std::array{TranscriptionPostProcessingMode::raw, TranscriptionPostProcessingMode::light,
                          TranscriptionPostProcessingMode::improve}));
    EXPECT_EQ(Json::fromRawValue<TranscriptionDeliveryMode>("clipboard"), TranscriptionDeliveryMode::clipboard);
}

} // namespace
