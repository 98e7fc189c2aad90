/*
 * Checks two settings sections, the typing simulator and the text clean-up: their defaults, how
 * they survive being written and read back, and which JSON they accept. Both are lenient about
 * missing keys, which take their defaults, but strict about the type of a key that is present. The
 * middle part covers adoptMeasurements(), which stores a recorded typing profile and then takes
 * over those settings for which the recording holds enough samples. Its cases pair a function that
 * fills a profile with one that states the expected change to the defaults.
 */
#include "HaldenCore/Sections/WritingToolsConfig.h"

#include "SectionTesting.h"

#include <functional>

namespace {

// Adding the same duration again and again gives statistics whose typical value is that duration
// and whose count is `times`, so a case controls the value and the sample count separately.
LogDurationStats repeated(double ms, int times) {
    LogDurationStats s;
    for (int i = 0; i < times; ++i) s.add(ms);
    return s;
}

// Pins the defaults, as a settings file without a key silently takes them: changing one changes
// the behaviour for users who never set it.
TEST(TypingSimulatorConfig, Defaults) {
    const TypingSimulatorConfig c;
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.wordsPerMinute, 52);
    EXPECT_EQ(c.rhythmVariation, 0.45);
    EXPECT_EQ(c.typoRate, 0.03);
    EXPECT_EQ(c.correctionDelayMs, 390);
    EXPECT_EQ(c.clausePauseMs, 500);
    EXPECT_EQ(c.sentencePauseMs, 1000);
    EXPECT_EQ(c.paragraphPauseMs, 1800);
    EXPECT_EQ(c.thinkingPauseChance, 0.015);
    EXPECT_EQ(c.thinkingPauseMs, 3000);
    EXPECT_TRUE(c.useRecordedRhythm);
    EXPECT_EQ(c.recordedProfile, std::nullopt);
    EXPECT_EQ(c.startCountdownSeconds, 3);
    EXPECT_EQ(c.sourceMode, TypingSourceMode::clipboard);
    EXPECT_EQ(c.filePath, "");
    EXPECT_TRUE(c.cleanTextBeforeTyping);

    EXPECT_EQ(decodeOk<TypingSimulatorConfig>("{}"), c);
    const QJsonObject o = objectOf(c.toJson());
    // The section has sixteen settings. The recorded profile is left out while it is unset, which
    // leaves fifteen keys.
    EXPECT_EQ(o.size(), 15);
    EXPECT_FALSE(o.contains("recordedProfile"));
    EXPECT_EQ(o.value("sourceMode").toString(), "clipboard");
    EXPECT_EQ(throughFile(c), c);
}

// With a profile present the sixteenth key appears. The fractional speed of 61.5 shows that words
// per minute is not cut to a whole number by the file.
TEST(TypingSimulatorConfig, WithProfileSurvivesTheFile) {
    TypingSimulatorConfig c;
    TypingProfile p;
    p.digraphs["ab"] = repeated(120, 3);
    p.allDigraphs = repeated(120, 3);
    p.characters = 7;
    c.recordedProfile = p;
    c.sourceMode = TypingSourceMode::file;
    c.filePath = "/home/me/text.md";
    c.wordsPerMinute = 61.5;
    EXPECT_EQ(objectOf(c.toJson()).size(), 16);
    EXPECT_EQ(throughFile(c), c);
}

// A null counts like a missing key: the file path goes back to empty and the profile to unset.
// Values are taken as they are, even outside a sensible range.
TEST(TypingSimulatorConfig, TolerantKeys) {
    EXPECT_EQ(decodeOk<TypingSimulatorConfig>(R"({"wordsPerMinute":60})").wordsPerMinute, 60.0);
    EXPECT_EQ(decodeOk<TypingSimulatorConfig>(R"({"filePath":null})").filePath, "");
    EXPECT_EQ(decodeOk<TypingSimulatorConfig>(R"({"recordedProfile":null})").recordedProfile, std::nullopt);
    EXPECT_EQ(decodeOk<TypingSimulatorConfig>(R"({"sourceMode":"file"})").sourceMode, TypingSourceMode::file);
    EXPECT_EQ(decodeOk<TypingSimulatorConfig>(R"({"correctionDelayMs":-20,"typoRate":7})").correctionDelayMs, -20); // not clamped
}

// The leniency ends at the type of a key that is present.
class TypingSimulatorDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(TypingSimulatorDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<TypingSimulatorConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// A whole-number setting accepts 390.0 but not 390.5, and numbers or booleans in quotes are
// refused. The source mode is matched by case, so "File" fails where "file" works. A profile, once
// present, must be complete: the two long cases differ only in the "backspaces" key, and the one
// without it is refused.
INSTANTIATE_TEST_SUITE_P(Cases, TypingSimulatorDecoding, ::testing::Values(
    JsonCase{R"({"correctionDelayMs":390.5})", false},
    JsonCase{R"({"correctionDelayMs":390.0})", true},
    JsonCase{R"({"startCountdownSeconds":"3"})", false},
    JsonCase{R"({"enabled":"true"})", false},
    JsonCase{R"({"sourceMode":"File"})", false},
    JsonCase{R"({"sourceMode":"url"})", false},
    JsonCase{R"({"rhythmVariation":"0.4"})", false},
    JsonCase{R"({"useRecordedRhythm":0})", false},
    JsonCase{R"({"recordedProfile":{}})", false},
    JsonCase{R"({"recordedProfile":{"digraphs":{},"allDigraphs":{"count":0,"meanLog":0,"m2":0},"clausePause":{"count":0,"meanLog":0,"m2":0},"sentencePause":{"count":0,"meanLog":0,"m2":0},"paragraphPause":{"count":0,"meanLog":0,"m2":0},"hesitations":{"count":0,"meanLog":0,"m2":0},"correctionReaction":{"count":0,"meanLog":0,"m2":0},"backspaceInterval":{"count":0,"meanLog":0,"m2":0},"characters":0,"corrections":0,"wordBoundaries":0}})", false},
    JsonCase{R"({"recordedProfile":{"digraphs":{},"allDigraphs":{"count":0,"meanLog":0,"m2":0},"clausePause":{"count":0,"meanLog":0,"m2":0},"sentencePause":{"count":0,"meanLog":0,"m2":0},"paragraphPause":{"count":0,"meanLog":0,"m2":0},"hesitations":{"count":0,"meanLog":0,"m2":0},"correctionReaction":{"count":0,"meanLog":0,"m2":0},"backspaceInterval":{"count":0,"meanLog":0,"m2":0},"characters":0,"backspaces":0,"corrections":0,"wordBoundaries":0}})", true},
    JsonCase{R"([])", false}), CaseLabel());

// Starts from settings that differ from the defaults, so a field that was wrongly reset would
// show. An empty profile reaches no sample threshold; adopting it still stores it and switches the
// recorded rhythm on.
TEST(TypingSimulatorAdoption, EmptyProfileOnlyBecomesTheRecording) {
    TypingSimulatorConfig c;
    c.useRecordedRhythm = false;
    c.wordsPerMinute = 70;
    c.enabled = true;
    c.filePath = "f";
    TypingSimulatorConfig expected = c;
    expected.recordedProfile = TypingProfile{};
    expected.useRecordedRhythm = true;
    c.adoptMeasurements(TypingProfile{});
    EXPECT_EQ(c, expected);
}

// `record` fills an empty profile, and `expect` makes the change that the profile should cause, or
// none.
struct AdoptCase {
    const char* what;
    std::function<void(TypingProfile&)> record;
    std::function<void(TypingSimulatorConfig&)> expect; // applied to the defaults
};

void PrintTo(const AdoptCase& c, std::ostream* os) { *os << c.what; }

class TypingSimulatorAdoptions : public ::testing::TestWithParam<AdoptCase> {};

// The settings are compared one by one before the whole config, so that a failure names the
// setting that is off.
TEST_P(TypingSimulatorAdoptions, TakeOverOnlyWhatIsMeasuredWell) {
    TypingProfile p;
    GetParam().record(p);
    TypingSimulatorConfig c;
    c.adoptMeasurements(p);
    TypingSimulatorConfig expected;
    // The profile is stored in all cases, also when it has too few samples to change a setting.
    expected.recordedProfile = p;
    GetParam().expect(expected);
    EXPECT_EQ(c.wordsPerMinute, expected.wordsPerMinute);
    EXPECT_EQ(c.typoRate, expected.typoRate);
    EXPECT_EQ(c.correctionDelayMs, expected.correctionDelayMs);
    EXPECT_EQ(c.clausePauseMs, expected.clausePauseMs);
    EXPECT_EQ(c.sentencePauseMs, expected.sentencePauseMs);
    EXPECT_EQ(c.paragraphPauseMs, expected.paragraphPauseMs);
    EXPECT_EQ(c.thinkingPauseChance, expected.thinkingPauseChance);
    EXPECT_EQ(c.thinkingPauseMs, expected.thinkingPauseMs);
    EXPECT_EQ(c, expected);
}

// For profiles that stay below a threshold.
auto nothing = [](TypingSimulatorConfig&) {};

// Most cases come in pairs around a sample threshold: 50 key intervals, 100 characters, three
// clause pauses or correction reactions, two paragraph pauses. Speed counts five intervals to a
// word: 60000 / (5 * 200) = 60 words per minute, and 60000 / (5 * 230) = 52.17, rounded to 52. The
// typo rate is corrections over characters, 3 / 100 = 0.03, and the chance of a thinking pause is
// hesitations over word boundaries, 2 / 100 = 0.02. Pauses are rounded to whole milliseconds, so
// 1234.4 becomes 1234.
INSTANTIATE_TEST_SUITE_P(Cases, TypingSimulatorAdoptions, ::testing::Values(
    AdoptCase{"50 intervals of 200 ms", [](TypingProfile& p) { p.allDigraphs = repeated(200, 50); },
              [](TypingSimulatorConfig& c) { c.wordsPerMinute = 60; }},
    AdoptCase{"49 intervals", [](TypingProfile& p) { p.allDigraphs = repeated(200, 49); }, nothing},
    AdoptCase{"speed rounded", [](TypingProfile& p) { p.allDigraphs = repeated(230, 60); }, // 52.17
              [](TypingSimulatorConfig& c) { c.wordsPerMinute = 52; }},
    AdoptCase{"99 characters", [](TypingProfile& p) { p.characters = 99; p.corrections = 3; }, nothing},
    AdoptCase{"100 characters, 3 corrections", [](TypingProfile& p) { p.characters = 100; p.corrections = 3; },
              [](TypingSimulatorConfig& c) { c.typoRate = 0.03; }},
    AdoptCase{"two clause pauses", [](TypingProfile& p) { p.clausePause = repeated(400, 2); }, nothing},
    AdoptCase{"three clause pauses", [](TypingProfile& p) { p.clausePause = repeated(400, 3); },
              [](TypingSimulatorConfig& c) { c.clausePauseMs = 400; }},
    AdoptCase{"three sentence pauses", [](TypingProfile& p) { p.sentencePause = repeated(1234.4, 3); },
              [](TypingSimulatorConfig& c) { c.sentencePauseMs = 1234; }},
    AdoptCase{"two correction reactions", [](TypingProfile& p) { p.correctionReaction = repeated(250, 2); }, nothing},
    AdoptCase{"three correction reactions", [](TypingProfile& p) { p.correctionReaction = repeated(250, 3); },
              [](TypingSimulatorConfig& c) { c.correctionDelayMs = 250; }},
    AdoptCase{"one paragraph pause", [](TypingProfile& p) { p.paragraphPause = repeated(2000, 1); }, nothing},
    AdoptCase{"two paragraph pauses", [](TypingProfile& p) { p.paragraphPause = repeated(2000, 2); },
              [](TypingSimulatorConfig& c) { c.paragraphPauseMs = 2000; }},
    AdoptCase{"49 word boundaries", [](TypingProfile& p) { p.wordBoundaries = 49; p.hesitations = repeated(2500, 1); }, nothing},
    AdoptCase{"100 word boundaries, 2 hesitations",
              [](TypingProfile& p) { p.wordBoundaries = 100; p.hesitations = repeated(2600, 2); },
              [](TypingSimulatorConfig& c) { c.thinkingPauseChance = 0.02; c.thinkingPauseMs = 2600; }},
    AdoptCase{"overflowing typical value", [](TypingProfile& p) {
                  // Read from JSON so that the mean can be set directly. It is a logarithm: e^60
                  // ms is about 1.1e26, more than an int can hold. Five samples would be enough,
                  // but the pause has to keep its default.
                  p.clausePause = decodeOk<LogDurationStats>(R"({"count":5,"meanLog":60,"m2":0})");
              }, nothing}), CaseLabel());

// The raw value is what the settings file holds and the display name is what the user reads, so
// they are checked apart. The order of the cases is fixed too.
TEST(TypingSourceMode, NamesAndRawValues) {
    EXPECT_EQ(displayName(TypingSourceMode::clipboard), "Clipboard");
    EXPECT_EQ(displayName(TypingSourceMode::file), "File");
    EXPECT_EQ(Json::rawValue(TypingSourceMode::file), "file");
    EXPECT_EQ(Json::allCases<TypingSourceMode>(), (std::array{TypingSourceMode::clipboard, TypingSourceMode::file}));
}

// --- text clean-up ------------------------------------------------------------------------------

TEST(TextCleanupConfig, Defaults) {
    // The defaults must come out of an empty object and of one in which all keys are null. The
    // null object is built from the keys that toJson() writes, so a new setting is covered without
    // a change here.
    const TextCleanupConfig c;
    EXPECT_EQ(decodeOk<TextCleanupConfig>("{}"), c);
    QJsonObject allNull;
    for (const QString& key : objectOf(c.toJson()).keys()) allNull.insert(key, QJsonValue::Null);
    EXPECT_EQ(decodeOk<TextCleanupConfig>(Json::compact(allNull)), c);
    // Compares the exact text, which works because QJsonObject keeps its keys sorted. The clean-up
    // as a whole is off by default while its single steps are on, so turning it on applies them
    // all.
    EXPECT_EQ(Json::compact(c.toJson()),
              R"({"enabled":false,"expandEllipsis":true,"normalizeDashes":true,"normalizeLineEndings":true,"normalizeSpaces":true,"removeControlCharacters":true,"removeZeroWidth":true,"straightenQuotes":true,"trimLines":true})");
    EXPECT_EQ(throughFile(c), c);
}

// A single key changes its own setting and leaves the others at their defaults.
TEST(TextCleanupConfig, SingleKeys) {
    TextCleanupConfig on;
    on.enabled = true;
    EXPECT_EQ(decodeOk<TextCleanupConfig>(R"({"enabled":true})"), on);
    TextCleanupConfig keepTrailing;
    keepTrailing.trimLines = false;
    EXPECT_EQ(decodeOk<TextCleanupConfig>(R"({"trimLines":false})"), keepTrailing);
    EXPECT_NE(on, keepTrailing);
    EXPECT_EQ(throughFile(keepTrailing), keepTrailing);
}

class TextCleanupDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(TextCleanupDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<TextCleanupConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// Booleans are not converted from 1 or "true". An unknown key is ignored, while a document that is
// not an object is refused.
INSTANTIATE_TEST_SUITE_P(Cases, TextCleanupDecoding, ::testing::Values(
    JsonCase{R"({"straightenQuotes":1})", false},
    JsonCase{R"({"straightenQuotes":"true"})", false},
    JsonCase{R"({"enabled":[]})", false},
    JsonCase{R"({"other":"ignored"})", true},
    JsonCase{R"("textCleanup")", false}), CaseLabel());

} // namespace
