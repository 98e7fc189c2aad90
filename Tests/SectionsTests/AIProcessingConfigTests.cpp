/*
 * Pins down how the AI settings section turns JSON into its records and back: which values stand
 * in for missing keys, which older layouts are still read, and what is refused. Most tests decode
 * a small literal and compare fields; the round trips build a record, pass it through throughFile
 * and compare the result with the original. Provider layouts and rejected inputs run as
 * parameterized tables, so a new case is one more row. Names the program does not know are kept as
 * stored text and interpreted separately. The last test covers the built-in constants and changes
 * the process-wide default locale while it runs.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/OutputMode.h"

#include <QDate>
#include <QDir>
#include <QLocale>

using namespace SectionTesting;

namespace {

TEST(AIProcessingConfig, EmptyObjectGivesTheDocumentedDefaults) {
    const AIProcessingConfig c = decoded<AIProcessingConfig>("{}");
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.providers.isEmpty());
    EXPECT_FALSE(c.defaultProviderId);
    EXPECT_TRUE(c.customActions.isEmpty());
    EXPECT_TRUE(c.userConstants.isEmpty());
    EXPECT_TRUE(c.enabledBuiltInConstants.isEmpty());
    // The dash is spelled as its three UTF-8 bytes, so the expectation does not depend on the
    // encoding of the source file.
    EXPECT_EQ(c.globalStyleRules,
              QString::fromUtf8("Never use em dashes (\xE2\x80\x94) or semicolons. Use plain punctuation (commas, periods, colons) instead."));
    // Counts bytes, not characters: the text has 95 characters and the dash takes three bytes,
    // giving 97.
    EXPECT_EQ(c.globalStyleRules.toUtf8().size(), 97);
    EXPECT_EQ(c.paletteChatSystemPrompt,
              "You are a helpful assistant integrated into a productivity app on the user's Linux desktop. Answer concisely "
              "in a few sentences. Use plain text formatting.");
    EXPECT_TRUE(c.enableAIChatInPalette);
    EXPECT_FALSE(c.paletteChatProviderOverrideId);
    EXPECT_FALSE(c.paletteChatModelOverride);
    EXPECT_TRUE(c.pasteWhenNoSelection);
    EXPECT_FALSE(c.keepResultInClipboard);
    EXPECT_TRUE(c.autoCopyPreviewOutput);
    EXPECT_FALSE(c.didUpgradeTerminalCommandsOutput);
    EXPECT_FALSE(c.didUpgradeExplainInput);
    EXPECT_FALSE(c.logRequests);
}

// The earlier default, stored in every file, reads as today's default; a prompt of the user's own stays.
TEST(AIProcessingConfig, FormerDefaultChatPromptFollowsTheDefault) {
    const AIProcessingConfig former = decoded<AIProcessingConfig>(
        R"({"paletteChatSystemPrompt": "You are a helpful assistant integrated into a macOS productivity app. Answer concisely in a few sentences. Use plain text formatting."})");
    // The former default is replaced only as a whole text. The second prompt below is its opening
    // sentence, cut off at "app.", and still comes back untouched, so neither a matching start nor
    // the word macOS is enough to trigger the replacement.
    EXPECT_EQ(former.paletteChatSystemPrompt, AIProcessingConfig::defaultPaletteChatSystemPrompt());
    EXPECT_FALSE(former.paletteChatSystemPrompt.contains("macOS"));
    const AIProcessingConfig own = decoded<AIProcessingConfig>(
        R"({"paletteChatSystemPrompt": "You are a helpful assistant integrated into a macOS productivity app."})");
    EXPECT_EQ(own.paletteChatSystemPrompt, "You are a helpful assistant integrated into a macOS productivity app.");
}

TEST(AIProcessingConfig, NullOptionalKeysActAsAbsent) {
    const AIProcessingConfig c = decoded<AIProcessingConfig>(
        R"({"enabled": null, "providers": null, "globalStyleRules": null, "defaultProviderId": null,
            "pasteWhenNoSelection": null, "logRequests": null})");
    // Comparing with a default-constructed section also ties the member defaults to the decoder's:
    // if the two drifted apart, this would fail although each looked right alone.
    EXPECT_TRUE(c == AIProcessingConfig{});
}

// The provider entry's legacy single-model layout.
struct ProviderCase {
    // A fragment spliced in before the closing brace, so it begins with its own comma; an empty
    // one leaves just the three required keys.
    const char* json;
    QStringList models;
    QString defaultModel;
};

class ProviderModels : public ::testing::TestWithParam<ProviderCase> {};

// A "models" list wins, and without one a single "model" becomes a list of one. The default is
// "defaultModel" if present, then "model", then the first of the list, then empty.
TEST_P(ProviderModels, FollowTheLegacyRules) {
    const QByteArray json = QByteArray(R"({"id":"p","name":"P","endpointURL":"https://api.example.com/v1")") +
                            GetParam().json + "}";
    auto entry = Json::decode<AIProviderEntry>(json);
    // Has to stop the test here, since the lines below dereference the entry.
    ASSERT_TRUE(entry) << json.constData();
    EXPECT_EQ(entry->models, GetParam().models) << json.constData();
    EXPECT_EQ(entry->defaultModel, GetParam().defaultModel) << json.constData();
    // Always written back in the current layout.
    const QJsonObject written = entry->toJson().toObject();
    EXPECT_FALSE(written.contains("model"));
    // The list and the default are written even when empty, so an entry read from the old layout
    // has the same six keys as a new one.
    EXPECT_EQ(sortedKeys(written), QStringList({"defaultModel", "endpointURL", "id", "isActive", "models", "name"}));
}

// The default need not be in the list: models ["a"] with model "z" keeps ["a"] and defaults to
// "z". An empty "defaultModel" counts as present, so it stays empty and does not fall back to "a".
INSTANTIATE_TEST_SUITE_P(Layouts, ProviderModels, ::testing::Values(
    ProviderCase{R"(,"model":"m")", {"m"}, "m"},
    ProviderCase{R"(,"models":["a","b"])", {"a", "b"}, "a"},
    ProviderCase{R"(,"models":[])", {}, ""},
    ProviderCase{R"(,"models":["a"],"model":"z")", {"a"}, "z"},
    ProviderCase{R"(,"models":["a"],"defaultModel":"")", {"a"}, ""},
    ProviderCase{R"(,"models":null,"model":"m","defaultModel":"d")", {"m"}, "d"},
    ProviderCase{R"(,"models":["a"],"defaultModel":"b","model":7)", {"a"}, "b"}, // "model" never consulted
    ProviderCase{"", {}, ""}), CaseLabel());

TEST(AIProviderEntry, ActiveUnlessSaidOtherwise) {
    EXPECT_TRUE(decoded<AIProviderEntry>(R"({"id":"p","name":"P","endpointURL":"u"})").isActive);
    EXPECT_FALSE(decoded<AIProviderEntry>(R"({"id":"p","name":"P","endpointURL":"u","isActive":false})").isActive);
}

TEST(AIProviderEntry, SingleModelInitialiser) {
    const AIProviderEntry e = AIProviderEntry::withModel("p", "P", "u", "gpt", false);
    EXPECT_EQ(e.models, QStringList{"gpt"});
    EXPECT_EQ(e.defaultModel, "gpt");
    EXPECT_FALSE(e.isActive);
}

TEST(CustomAIAction, OptionalFieldsDefaultAndSurvive) {
    const CustomAIAction plain = decoded<CustomAIAction>(R"({"id":"a","displayName":"A","systemPrompt":"S"})");
    EXPECT_EQ(plain.actionDescription, "");
    EXPECT_EQ(plain.outputMode, "replaceClipboard");
    EXPECT_FALSE(plain.keyCode);
    EXPECT_FALSE(plain.modifiers);
    EXPECT_FALSE(plain.promptForInput);
    EXPECT_FALSE(plain.askQuestions);
    EXPECT_EQ(plain.numberOfVersions, 1);
    EXPECT_FALSE(plain.constantIds); // every user constant
    // The shortcut, the overrides and the constant list are left out while unset. For the list
    // this matters, because an empty one means something else than an absent one.
    EXPECT_EQ(sortedKeys(plain.toJson()), QStringList({"actionDescription", "askQuestions", "displayName", "id",
                                                        "numberOfVersions", "outputMode", "promptForInput", "systemPrompt"}));

    CustomAIAction full = plain;
    full.outputMode = "sideBySide"; // no output mode: kept as written
    full.keyCode = 40;
    full.modifiers = ModifierSet(0xC0);
    full.providerOverrideId = "p2";
    full.modelOverride = "m2";
    full.promptForInput = true;
    full.askQuestions = true;
    // Out of range as a number of versions, yet the record carries it unchanged; it is not clamped
    // on writing or reading.
    full.numberOfVersions = -3;
    full.constantIds = QStringList{};
    auto back = throughFile(full);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);
    EXPECT_EQ(back->outputMode, "sideBySide");
    // The fallback happens only in this conversion, so the stored text is not overwritten by the
    // mode used in its place.
    EXPECT_EQ(outputModeFromConfigValue(back->outputMode), OutputMode::replaceClipboard);
    EXPECT_EQ(back->constantIds, QStringList{}); // receives none, unlike an absent list
}

TEST(CustomAIAction, HalfAShortcutStaysInTheRecord) {
    const CustomAIAction keyOnly = decoded<CustomAIAction>(R"({"id":"a","displayName":"A","systemPrompt":"S","keyCode":12})");
    EXPECT_EQ(keyOnly.keyCode, quint16(12));
    EXPECT_FALSE(keyOnly.modifiers);
    // toInt() gives 0 for a missing key, so 12 proves the key was written without its modifiers.
    EXPECT_EQ(keyOnly.toJson().toObject().value("keyCode").toInt(), 12);
    const CustomAIAction modsOnly = decoded<CustomAIAction>(R"({"id":"a","displayName":"A","systemPrompt":"S","modifiers":16})");
    EXPECT_FALSE(modsOnly.keyCode);
    EXPECT_EQ(modsOnly.modifiers, ModifierSet(16));
}

// The section holds plain strings, so a name without an enum value survives. The lookup by raw
// value is exact, case included: "date" is found, "Date" is not.
TEST(AIProcessingConfig, KeepsUnknownBuiltInConstantNames) {
    const AIProcessingConfig c = decoded<AIProcessingConfig>(R"({"enabledBuiltInConstants":["date","weather"]})");
    EXPECT_EQ(c.enabledBuiltInConstants, QStringList({"date", "weather"}));
    EXPECT_EQ(Json::fromRawValue<BuiltInConstantKey>("date"), BuiltInConstantKey::date);
    EXPECT_FALSE(Json::fromRawValue<BuiltInConstantKey>("weather"));
    EXPECT_FALSE(Json::fromRawValue<BuiltInConstantKey>("Date"));
}

// Each field gets a value other than its default; one lost on the way would come back as the
// default and show up in the comparison.
TEST(AIProcessingConfig, FullSectionSurvivesAndOrderMatters) {
    AIProcessingConfig c;
    c.enabled = false;
    c.providers = {AIProviderEntry::withModel("a", "A", "https://a", "m", true),
                   AIProviderEntry{"b", "B", "https://b", {"x", "y"}, "y", false}};
    c.defaultProviderId = "b";
    // Key code 0 is a set shortcut key, not an unset one, and must survive as such.
    c.customActions = {decoded<CustomAIAction>(R"({"id":"act","displayName":"Act","systemPrompt":"Do","keyCode":0,"modifiers":243})")};
    c.userConstants = {UserConstant{"u1", "Name", "Ada"}};
    c.enabledBuiltInConstants = {"home", "time"};
    // Empty differs from absent here: if the key were left out, reading would bring the default
    // rules back.
    c.globalStyleRules = "";
    c.enableAIChatInPalette = false;
    c.paletteChatSystemPrompt = "Be brief.";
    c.paletteChatProviderOverrideId = "a";
    c.paletteChatModelOverride = "m";
    c.pasteWhenNoSelection = false;
    c.keepResultInClipboard = true;
    c.autoCopyPreviewOutput = false;
    c.didUpgradeTerminalCommandsOutput = true;
    c.didUpgradeExplainInput = true;
    c.logRequests = true;
    auto back = throughFile(c);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);

    AIProcessingConfig swapped = c;
    // The same two entries in reverse order make a different section, so a mere reordering counts
    // as a change.
    swapped.providers = {c.providers[1], c.providers[0]};
    EXPECT_NE(swapped, c);
}

// One bad value anywhere fails the whole section; nothing is dropped alone.
class AIProcessingFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(AIProcessingFailure, FailsTheSection) { EXPECT_FALSE(decodes<AIProcessingConfig>(GetParam())); }

// Values are not coerced: 1 is no boolean, 1.5 is not rounded, and key code 65536 is one past what
// 16 bits hold. Null is refused for required keys such as "id", though optional ones accept it. A
// good first provider does not rescue the list when the second element is 3.
INSTANTIATE_TEST_SUITE_P(Inputs, AIProcessingFailure, ::testing::Values(
    R"({"enabled": "true"})",
    R"({"providers": {}})",
    R"({"providers": [{"name":"P","endpointURL":"u"}]})",
    R"({"providers": [{"id":null,"name":"P","endpointURL":"u"}]})",
    R"({"providers": [{"id":"p","name":"P","endpointURL":"u"}, 3]})",
    R"({"providers": [{"id":"p","name":"P","endpointURL":"u","models":"m"}]})",
    R"({"providers": [{"id":"p","name":"P","endpointURL":"u","model":4}]})",
    R"({"providers": [{"id":"p","name":"P","endpointURL":"u","isActive":1}]})",
    R"({"customActions": [{"id":"a","displayName":"A"}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","keyCode":65536}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","keyCode":-1}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","modifiers":70000}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","numberOfVersions":1.5}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","constantIds":[1]}]})",
    R"({"customActions": [{"id":"a","displayName":"A","systemPrompt":"S","outputMode":3}]})",
    R"({"userConstants": [{"id":"c","key":"Name"}]})",
    R"({"userConstants": [{"id":"c","key":"Name","value":null}]})",
    R"({"enabledBuiltInConstants": ["date", 1]})",
    R"({"defaultProviderId": 5})",
    R"({"globalStyleRules": []})"), CaseLabel());

TEST(BuiltInConstantKey, Attributes) {
    // Compares the order as well as the set of constants, so a new or moved one has to be entered
    // here too.
    EXPECT_EQ(Json::allCases<BuiltInConstantKey>(),
              (std::array{BuiltInConstantKey::date, BuiltInConstantKey::time, BuiltInConstantKey::home}));
    EXPECT_EQ(label(BuiltInConstantKey::date), "Date");
    EXPECT_EQ(icon(BuiltInConstantKey::time), "clock");
    EXPECT_EQ(subtitle(BuiltInConstantKey::home), "Home directory path");
    EXPECT_EQ(resolvedValue(BuiltInConstantKey::home), QDir::homePath());

    // A default-constructed QLocale takes the current default, which is kept to be put back at the
    // end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate today = QDate::currentDate();
    const QString date = resolvedValue(BuiltInConstantKey::date);
    // Looks for the year and the full month name only, leaving the rest of the date format open.
    EXPECT_TRUE(date.contains(QString::number(today.year())) && date.contains(QLocale().monthName(today.month())))
        << qPrintable(date);
    // The colon relies on the US English locale set above; other locales may separate hours and
    // minutes differently.
    EXPECT_TRUE(resolvedValue(BuiltInConstantKey::time).contains(QLatin1Char(':')));
    // Later tests in the same process would otherwise run with US English. The checks in between
    // are EXPECTs, so a failed one does not skip this line.
    QLocale::setDefault(saved);
}

} // namespace
