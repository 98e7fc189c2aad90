/*
 * Checks how HaldenConfig is read from and written to JSON, and how its sections are found by key
 * or integration identifier. Most cases decode a small literal or a built object and compare the
 * result with a default-constructed config, so they rely on equality covering the sections. The
 * fixture test instead compares whole files byte for byte, which makes it sensitive to changed
 * defaults and formatting. The number of sections is written out in two tests, so adding or
 * removing one means changing both as well as the fixtures.
 */
#include "HaldenCore/Config/HaldenConfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QJsonDocument>

namespace {

// Hands back the Result unopened, so a test can take value() or look into error().
Result<HaldenConfig, Json::CodingError> decode(const char* json) { return Json::decode<HaldenConfig>(QByteArray(json)); }

TEST(HaldenConfig, EmptyObjectAndNullSectionsGiveTheDefaults) {
    const HaldenConfig defaults = HaldenConfig::defaultConfig();
    // The two ways to get defaults must agree, because the tests below compare with either one.
    EXPECT_EQ(defaults, HaldenConfig());
    EXPECT_EQ(decode("{}").value(), defaults);
    // A null section counts as absent and an unknown key is skipped; neither is an error.
    EXPECT_EQ(decode(R"({"general": null, "finder": null, "webSearch": null, "unknownKey": 5})").value(), defaults);
}

// Null gives a section its defaults, but an empty object does not: "finder": {} fails here because
// the section is present and incomplete.
TEST(HaldenConfig, OneBadSectionFailsTheWholeFile) {
    struct Case {
        const char* json;
        const char* path; // where the error points
    };
    // An empty path means that only the failure is checked. Where both "general" and "webSearch"
    // are bad, the error must point at "general". In the last case "transcription" has no
    // "profiles", so "ondel" is still read and its bad list fails the file.
    const Case cases[] = {
        {R"([])", ""},
        {R"({"general": []})", "general"},
        {R"({"applicationLauncher": {}})", "applicationLauncher"},
        {R"({"finder": {}})", "finder"},
        {R"({"webSearch": {}})", "webSearch"},
        {R"({"general": {"enableAnalytics": "yes"}, "webSearch": {}})", "general"},
        {R"({"ondel": 5})", "ondel"},
        {R"({"ondel": {"enabled": "yes"}})", "ondel"},
        {R"({"transcription": {"enabled": true}, "ondel": {"profiles": {}}})", "ondel"},
    };
    for (const Case& c : cases) {
        const auto decoded = decode(c.json);
        ASSERT_FALSE(decoded.has_value()) << c.json;
        const QString path = QString::fromUtf8(c.path);
        // A prefix is enough, since the error may point deeper than the section, at the field
        // inside it.
        EXPECT_TRUE(path.isEmpty() || decoded.error().path.startsWith(path)) << c.json << " -> "
                                                                                 << decoded.error().description().toStdString();
    }
}

TEST(HaldenConfig, EncodingWritesExactlyTheTwentyEightKeysAndRoundTrips) {
    HaldenConfig config;
    config.general.enableAnalytics = true;
    config.tasks.enabled = true;
    const QJsonObject encoded = config.toJson().toObject();
    QStringList keys = encoded.keys();
    QStringList expected = HaldenConfig::memberKeys;
    // Sorted because only the set of keys matters here; the order of memberKeys is compared in the
    // walk test.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    // The comparison above would still pass if a section were added to both the encoder and
    // memberKeys, so the count is fixed separately.
    EXPECT_EQ(HaldenConfig::memberKeys.size(), 28);
    EXPECT_EQ(Json::decodeValue<HaldenConfig>(encoded).value(), config);

    // Unknown keys and "ondel" are gone after a round trip.
    const auto withExtras = decode(R"({"transcription": {"profiles": []}, "ondel": {"enabled": true}, "extra": 1})").value();
    const QJsonObject rewritten = withExtras.toJson().toObject();
    EXPECT_FALSE(rewritten.contains("ondel"));
    EXPECT_FALSE(rewritten.contains("extra"));
}

// Holds just an id and a name, so the legacy cases also depend on the other profile fields being
// optional when decoded.
QJsonObject profile(const QString& id, const QString& name) {
    return QJsonObject{{"id", id}, {"name", name}};
}

TEST(HaldenConfig, LegacyOndelSectionIsMergedIntoTranscription) {
    const QString p = "0A0B0C0D-1111-2222-3333-444455556666";
    const QJsonObject ondel{{"enabled", true}, {"profiles", QJsonArray{profile(p.toLower(), "Legacy")}}};

    // No transcription section: defaults, switched on, the legacy profile appended with its own shortcut id.
    auto c = Json::decodeValue<HaldenConfig>(QJsonObject{{"ondel", ondel}}).value();
    // Two default profiles plus the legacy one make three, which puts the legacy one at index 2.
    ASSERT_EQ(c.transcription.profiles.size(), 3);
    EXPECT_TRUE(c.transcription.enabled);
    EXPECT_EQ(c.transcription.profiles[0], DictationProfile::defaultDictate());
    EXPECT_EQ(c.transcription.profiles[2].name, "Legacy");
    // The id was given in lower case, yet the shortcut id is expected with the upper-case text of
    // p, so the id is normalised on the way in.
    EXPECT_EQ(c.transcription.profiles[2].legacyShortcutId, std::optional<QString>("ondel.profile." + p));

    // A transcription section with "profiles", even null, stops the pass: even an invalid "ondel" is not read.
    for (const QJsonValue& profiles : {QJsonValue(QJsonArray()), QJsonValue(QJsonValue::Null)}) {
        // "ondel": 5 fails the decode when it is read, as the failure cases above show, so success
        // here proves that it was skipped.
        const QJsonObject root{{"transcription", QJsonObject{{"profiles", profiles}}}, {"ondel", 5}};
        const auto decoded = Json::decodeValue<HaldenConfig>(root);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        EXPECT_FALSE(decoded->transcription.enabled);
    }

    // "ondel": {} adds nothing and leaves the flag as decoded.
    const auto empty = Json::decodeValue<HaldenConfig>(QJsonObject{{"ondel", QJsonObject()}}).value();
    EXPECT_EQ(empty.transcription, HaldenConfig().transcription);

    // A legacy profile whose id is already listed is dropped; of two with one id only the first is added.
    const QString dictateId = Json::uuidText(DictationProfile::defaultDictate().id);
    // "Clash" has the id of the default Dictate profile and is dropped, "First" is appended, and
    // "Second" repeats the id of "First" and is dropped: 2 + 1 = 3 profiles.
    const QJsonObject duplicates{{"profiles", QJsonArray{profile(dictateId, "Clash"), profile(p, "First"), profile(p, "Second")}}};
    const auto merged = Json::decodeValue<HaldenConfig>(QJsonObject{{"ondel", duplicates}}).value();
    ASSERT_EQ(merged.transcription.profiles.size(), 3);
    EXPECT_EQ(merged.transcription.profiles[0].name, "Dictate");
    // The dropped profile must not pass its legacy shortcut id on to the default that kept its
    // place.
    EXPECT_EQ(merged.transcription.profiles[0].legacyShortcutId, DictationProfile::defaultDictate().legacyShortcutId);
    EXPECT_EQ(merged.transcription.profiles[2].name, "First");
    EXPECT_FALSE(merged.transcription.enabled);
}

TEST(HaldenConfig, IntegrationFlagsByIdentifier) {
    HaldenConfig config;
    const QStringList ids = {"keyboard", "mouse", "modes", "aiProcessing", "github", "whatsapp", "obsidian",
                             "betterDisplay", "homeAssistant", "reachy", "yourls", "timeTracking", "shortcuts",
                             "tasks", "routine", "textCleanup", "typingSimulator"};
    for (const QString& id : ids) {
        for (const bool on : {true, false}) {
            config.setIntegrationEnabled(id, on);
            EXPECT_EQ(config.isIntegrationEnabled(id), on) << id.toStdString();
        }
    }
    // The loop left every flag off, so this one is switched on first; otherwise a false answer for
    // "WhatsApp" would not show that identifiers are case-sensitive.
    config.whatsapp.enabled = true;
    EXPECT_FALSE(config.isIntegrationEnabled("WhatsApp"));
    const HaldenConfig before = config;
    // An identifier that is not an integration changes nothing, even when it names a section, as
    // "general" does.
    config.setIntegrationEnabled("WhatsApp", false);
    config.setIntegrationEnabled("general", false);
    EXPECT_EQ(config, before);
    // The loop sets and reads through the same identifier and would miss one mapped to the wrong
    // section; this looks at the field itself.
    config.setIntegrationEnabled("tasks", true);
    EXPECT_TRUE(config.tasks.enabled);
}

// The directory macro must expand to a string literal, as it is joined to the path at compile
// time. A file that cannot be opened gives an empty array, which the caller has to check.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/ConfigTests/Fixtures/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every "id" emptied, at any depth.
QJsonValue withoutIds(const QJsonValue& v) {
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : v.toArray()) out.append(withoutIds(e));
        return out;
    }
    // Numbers, strings, booleans and null end the recursion unchanged.
    if (!v.isObject()) return v;
    // Works on a copy and keeps the "id" key itself, so an entry that lacks an id still differs
    // from one that has it.
    QJsonObject out = v.toObject();
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = it.key() == QLatin1String("id") ? QJsonValue(QString()) : withoutIds(it.value());
    return out;
}

// Files written by earlier builds: the defaults, and a record in which every section holds other values than its
// defaults (lists with entries, optional keys present). Reading and writing them gives the same bytes.
TEST(HaldenConfig, StoredFilesReadAndWriteByteForByte) {
    const QByteArray defaults = fixture("default-config.json");
    ASSERT_FALSE(defaults.isEmpty());
    // Fresh defaults carry new random ids; everything else is the same.
    EXPECT_EQ(withoutIds(HaldenConfig().toJson()), withoutIds(QJsonDocument::fromJson(defaults).object()));

    for (const char* name : {"default-config.json", "stored-config.json"}) {
        const QByteArray bytes = fixture(name);
        const auto decoded = Json::decode<HaldenConfig>(bytes);
        ASSERT_TRUE(decoded.has_value()) << name << ": " << decoded.error().description().toStdString();
        EXPECT_EQ(Json::prettyPrinted(decoded->toJson()), bytes) << name;
    }

    const QByteArray stored = fixture("stored-config.json");
    const auto decoded = Json::decode<HaldenConfig>(stored);

    // Each section was read from the file, none left at its default.
    const QJsonObject root = QJsonDocument::fromJson(stored).object();
    const HaldenConfig fresh;
    // The walk passes pointers to members, so one callback can compare the same section in two
    // configs. A new section therefore needs an entry with non-default values in
    // stored-config.json.
    HaldenConfig::forEachMember([&](const HaldenConfig::SectionInfo& info, auto member) {
        EXPECT_TRUE((*decoded).*member != fresh.*member) << info.key.data();
        EXPECT_TRUE(root.contains(info.key)) << info.key.data();
    });
}

TEST(HaldenConfig, WalkVisitsEveryRootKeyOnceAndFindsEnabledFlags) {
    QStringList walked;
    HaldenConfig config;
    config.forEachSection([&](const HaldenConfig::SectionInfo& info, const auto&) { walked << info.key; });
    EXPECT_EQ(walked, HaldenConfig::memberKeys);
    // Equality with memberKeys would not reveal a key listed twice in both; the set would then be
    // smaller than 28.
    EXPECT_EQ(QSet<QString>(walked.begin(), walked.end()).size(), 28);

    config.forEachSection([&](const HaldenConfig::SectionInfo& info, auto& section) {
        // Decided at compile time for each section type: one without an enabled field takes the
        // other branch and must report false.
        if constexpr (requires { section.enabled; }) {
            for (const bool on : {true, false}) {
                section.enabled = on;
                EXPECT_EQ(config.sectionEnabled(info.key), on) << info.key.data();
            }
        } else {
            EXPECT_FALSE(config.sectionEnabled(info.key)) << info.key.data();
        }
    });
    EXPECT_FALSE(config.sectionEnabled("nope"));
    config.clipboard.enabled = true;
    EXPECT_FALSE(config.isIntegrationEnabled("clipboard")); // a section flag, not an integration
}

TEST(ConfigExportEnvelope, BothKeysAreRequired) {
    const auto ok = Json::decode<ConfigExportEnvelope>(R"({"config": {}, "shortcutOverrides": []})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->config, HaldenConfig());
    EXPECT_TRUE(ok->shortcutOverrides.isEmpty());
    // Stricter than the config's own sections: a null "shortcutOverrides" is refused, not read as
    // an empty list.
    for (const char* json : {R"({"config": {}})", R"({"config": {}, "shortcutOverrides": null})",
                             R"({"config": "x", "shortcutOverrides": []})", R"({"shortcutOverrides": []})"})
        EXPECT_FALSE(Json::decode<ConfigExportEnvelope>(QByteArray(json)).has_value()) << json;
}

} // namespace
