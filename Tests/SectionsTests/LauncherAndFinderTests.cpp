/*
 * Checks how the application launcher and file finder sections are read from JSON and written
 * back. Input text goes through decodes, which tells whether reading succeeds, or decoded, which
 * returns the value; throughFile sends a value through its written form and back. The binding type
 * serves both as a launcher entry and as a finder folder shortcut, so a change to its rules
 * touches both sections. The parameterised suites run once for each row of the table that follows
 * them.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/AppLauncherConfig.h"
#include "HaldenCore/Sections/FinderConfig.h"

using namespace SectionTesting;

namespace {

// Leaves the object open after three valid fields and closes it after extra, so extra must be
// empty or start with a comma. A bad value in extra is then the one possible cause of a decoding
// failure.
QByteArray binding(const char* extra) {
    return QByteArray(R"({"id":"b","bundleId":"com.example.app","displayName":"App")") + extra + "}";
}

TEST(AppLauncherConfig, BothKeysAreRequired) {
    // A null counts as missing here, and one bad element, the empty object in bindings, fails the
    // whole section instead of being dropped.
    for (const char* json : {"{}", R"({"enabled": true})", R"({"bindings": []})", R"({"enabled": null, "bindings": []})",
                             R"({"enabled": true, "bindings": null})", R"({"enabled": true, "bindings": [{}]})"})
        EXPECT_FALSE(decodes<AppLauncherConfig>(json)) << json;
    const AppLauncherConfig c = decoded<AppLauncherConfig>(R"({"enabled": false, "bindings": []})");
    EXPECT_FALSE(c.enabled);
    EXPECT_TRUE(c.bindings.isEmpty());
}

TEST(AppLauncherConfig, DefaultBindings) {
    const AppLauncherConfig c;
    EXPECT_TRUE(c.enabled);
    // Stops the test on a wrong size, before first and last are taken from the list.
    ASSERT_EQ(c.bindings.size(), 7);
    EXPECT_EQ(c.bindings, AppLauncherConfig::defaultBindings());
    const AppLauncherBinding& browser = c.bindings.first();
    EXPECT_EQ(browser.id, "desktop-role.web-browser");
    EXPECT_EQ(browser.displayName, "Web Browser");
    EXPECT_EQ(browser.keyCode, quint16(11));
    EXPECT_EQ(c.bindings.last().displayName, "Settings");
    EXPECT_EQ(c.bindings.last().keyCode, quint16(35));
    for (const AppLauncherBinding& b : c.bindings) {
        EXPECT_EQ(b.id, b.bundleId);
        EXPECT_EQ(b.kind(), AppLauncherBinding::Kind::application);
        // The defaults store no modifiers, so the effective set comes from the kind, which is 0xF3
        // for an application.
        EXPECT_EQ(b.effectiveModifiers(), ModifierSet(0xF3));
        // Optional fields without a value leave no key, so a default binding writes exactly these
        // four and still follows its kind's modifiers when read back.
        EXPECT_EQ(sortedKeys(b.toJson()), QStringList({"bundleId", "displayName", "id", "keyCode"}));
    }
}

TEST(AppLauncherBinding, MissingIdBecomesTheBundleIdentifier) {
    // make falls back to the bundle identifier when it gets no id. Decoding does not:
    // BadValuesFail expects JSON without an id to be rejected.
    EXPECT_EQ(AppLauncherBinding::make(std::nullopt, 3, std::nullopt, "com.example.app", "App").id, "com.example.app");
    EXPECT_EQ(AppLauncherBinding::make(QString("own"), 3, std::nullopt, "com.example.app", "App").id, "own");
}

// One row: extra is appended by binding, and the other two fields are what the decoded binding
// must then report.
struct ModifierCase {
    const char* extra;
    quint16 effective;
    AppLauncherBinding::Kind kind;
};

class EffectiveModifiers : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(EffectiveModifiers, FollowStoredSetOrKind) {
    const AppLauncherBinding b = decoded<AppLauncherBinding>(binding(GetParam().extra));
    EXPECT_EQ(b.effectiveModifiers(), ModifierSet(GetParam().effective)) << GetParam().extra;
    EXPECT_EQ(b.kind(), GetParam().kind) << GetParam().extra;
}

// Without a stored set a folder gives 0xCC and the other kinds 0xF3, and a folder path wins over a
// website. A stored 0 is a real choice and stays 0, while null counts as absent. Either bit of a
// neighbouring pair brings in both: 16 is 0x10 and becomes 0x30, or 48; 130 is 0x82 and becomes
// 0xC0 plus 0x03, or 0xC3. Bits above the low eight are dropped, so 65535 becomes 0xFF.
INSTANTIATE_TEST_SUITE_P(Cases, EffectiveModifiers, ::testing::Values(
    ModifierCase{"", 0xF3, AppLauncherBinding::Kind::application},
    ModifierCase{R"(,"folderPath":"~/x")", 0xCC, AppLauncherBinding::Kind::folder},
    ModifierCase{R"(,"websiteURL":"https://example.com")", 0xF3, AppLauncherBinding::Kind::website},
    ModifierCase{R"(,"folderPath":"~/x","websiteURL":"https://example.com")", 0xCC, AppLauncherBinding::Kind::folder},
    ModifierCase{R"(,"modifiers":16)", 48, AppLauncherBinding::Kind::application},
    ModifierCase{R"(,"modifiers":0)", 0, AppLauncherBinding::Kind::application},
    ModifierCase{R"(,"modifiers":0,"folderPath":"/tmp")", 0, AppLauncherBinding::Kind::folder},
    ModifierCase{R"(,"modifiers":130)", 0xC3, AppLauncherBinding::Kind::application},
    ModifierCase{R"(,"modifiers":65535)", 0xFF, AppLauncherBinding::Kind::application},
    ModifierCase{R"(,"modifiers":null)", 0xF3, AppLauncherBinding::Kind::application}), CaseLabel());

TEST(AppLauncherBinding, EveryOptionalFieldSurvives) {
    // The logo bytes contain a zero, so their length 6 is passed; read as a plain C string they
    // would end there and lose the last two bytes.
    const AppLauncherBinding b = AppLauncherBinding::make("site", 12, ModifierSet(0x0C), "", "News", std::nullopt,
                                                          QString("https://news.example.com"), QByteArray("\x89PNG\0\1", 6),
                                                          QString("news"));
    auto back = throughFile(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, b);
    EXPECT_EQ(b.toJson().toObject().value("logoData").toString(), QString::fromLatin1(QByteArray("\x89PNG\0\1", 6).toBase64()));
    EXPECT_FALSE(b.toJson().toObject().contains("folderPath"));
}

TEST(AppLauncherBinding, BadValuesFail) {
    // The key code must be a whole JSON number from 0 to 65535, and a string of digits is not
    // converted. Base64 is read strictly: "aGk" fails because its padding is missing.
    for (const char* extra : {R"(,"keyCode":-1)", R"(,"keyCode":65536)", R"(,"keyCode":1.5)", R"(,"keyCode":"1")",
                              R"(,"modifiers":70000)", R"(,"logoData":"not base64!")", R"(,"logoData":"aGk")",
                              R"(,"alias":3)", R"(,"websiteURL":{})"})
        EXPECT_FALSE(decodes<AppLauncherBinding>(binding(extra))) << extra;
    // Leaves out id, bundleId and displayName in turn, then sets one to null, which is no better
    // than leaving it out.
    for (const char* json : {R"({"bundleId":"b","displayName":"B"})", R"({"id":"b","displayName":"B"})",
                             R"({"id":"b","bundleId":"b"})", R"({"id":"b","bundleId":null,"displayName":"B"})"})
        EXPECT_FALSE(decodes<AppLauncherBinding>(json)) << json;
}

TEST(FinderConfig, EveryKeyIsRequired) {
    // Taking the keys from the encoded default keeps the loop in step with what toJson writes; the
    // size check makes an added or removed key show up here.
    const QJsonObject full = FinderConfig{}.toJson().toObject();
    ASSERT_EQ(full.size(), 6);
    for (const QString& key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_FALSE(decodes<FinderConfig>(Json::compact(missing))) << qPrintable(key);
        QJsonObject nulled = full;
        nulled.insert(key, QJsonValue::Null);
        EXPECT_FALSE(decodes<FinderConfig>(Json::compact(nulled))) << qPrintable(key);
    }
    // The untouched object decodes, so the failures above come from the removed or nulled key
    // alone.
    EXPECT_TRUE(decodes<FinderConfig>(Json::compact(full)));
}

TEST(FinderConfig, DefaultTables) {
    const FinderConfig c;
    ASSERT_EQ(c.fileTypeFilters.size(), 6);
    QStringList ids;
    for (const CustomFileTypeFilter& f : c.fileTypeFilters) {
        ids << f.id;
        EXPECT_EQ(f.id, "builtin." + f.alias);
        // A built-in alias must already be in derived form, or deriving it again would give a
        // different name from the one in its id.
        EXPECT_EQ(CustomFileTypeFilter::deriveAlias(f.alias), f.alias);
    }
    EXPECT_EQ(ids, QStringList({"builtin.image", "builtin.video", "builtin.audio", "builtin.doc", "builtin.code", "builtin.archive"}));
    EXPECT_EQ(c.fileTypeFilters[0].extensions.size(), 11);
    EXPECT_EQ(c.fileTypeFilters[3].extensions.last(), "csv");
    EXPECT_EQ(c.fileTypeFilters[4].extensions.size(), 19);
    EXPECT_EQ(c.fileTypeFilters[5].extensions, QStringList({"zip", "tar", "gz", "rar", "7z", "dmg", "iso", "pkg"}));

    ASSERT_EQ(c.folderShortcuts.size(), 5);
    const QStringList paths{"~", "~/Desktop", "~/Downloads", "~/Documents", "/usr/share/applications"};
    const QList<quint16> keys{4, 2, 37, 3, 0};
    for (qsizetype i = 0; i < 5; ++i) {
        const AppLauncherBinding& s = c.folderShortcuts[i];
        EXPECT_TRUE(s.id.startsWith("folder."));
        EXPECT_EQ(s.folderPath, paths[i]);
        EXPECT_EQ(s.keyCode, keys[i]);
        EXPECT_EQ(s.bundleId, "");
        // A shortcut stores no modifiers; the 0xCC below follows from its having a folder path.
        EXPECT_FALSE(s.modifiers);
        EXPECT_EQ(s.effectiveModifiers(), ModifierSet(0xCC));
    }
    EXPECT_TRUE(c.excludedFolders.isEmpty() && c.terminalBundleId.isEmpty() && c.editorBundleId.isEmpty() &&
                c.folderDepths.isEmpty());
}

TEST(FinderConfig, DepthsKeepTheirExactPathKeys) {
    FinderConfig c;
    // Both keys can name the same folder when the home folder is /home/user, yet they stay
    // separate entries: paths are neither expanded nor merged.
    c.folderDepths = {{"~/Downloads", 2}, {"/home/user/Downloads", 5}};
    c.excludedFolders = {"~/Library", "/tmp"};
    c.terminalBundleId = "org.kde.konsole";
    auto back = throughFile(c);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    EXPECT_EQ(back->folderDepths.value("~/Downloads"), 2);
    EXPECT_EQ(back->folderDepths.value("/home/user/Downloads"), 5);
    QJsonObject bad = c.toJson().toObject();
    // A depth must be a whole number; 1.5 fails the section instead of being rounded.
    bad.insert("folderDepths", QJsonObject{{"~/x", 1.5}});
    EXPECT_FALSE(decodes<FinderConfig>(Json::compact(bad)));
}

TEST(FinderConfig, FilterAndShortcutFailuresFailTheSection) {
    QJsonObject base = FinderConfig{}.toJson().toObject();
    // Each bad object starts from the valid base, so the one replaced list is what makes decoding
    // fail. This filter lacks a required key, and the shortcut below lacks displayName.
    QJsonObject filterWithoutIcon = base;
    filterWithoutIcon.insert("fileTypeFilters", QJsonArray{QJsonObject{{"id", "x"}, {"alias", "x"}, {"displayName", "X"},
                                                                       {"extensions", QJsonArray{"x"}}}});
    EXPECT_FALSE(decodes<FinderConfig>(Json::compact(filterWithoutIcon)));
    QJsonObject badShortcut = base;
    badShortcut.insert("folderShortcuts", QJsonArray{QJsonObject{{"id", "f"}, {"bundleId", ""}}});
    EXPECT_FALSE(decodes<FinderConfig>(Json::compact(badShortcut)));
}

struct AliasCase {
    const char* input;
    const char* alias;
};

class DeriveAlias : public ::testing::TestWithParam<AliasCase> {};

TEST_P(DeriveAlias, KeepsLowerCaseLettersAndNumbers) {
    EXPECT_EQ(CustomFileTypeFilter::deriveAlias(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().alias));
}

// Letters are lowered and kept in any script, digits are kept, and spaces and punctuation go: "My
// Photos 2!" becomes "myphotos2". No Unicode normalisation takes place, since the third row holds
// one é as two code points and one as a single code point and both come out unchanged. Input
// without letters or digits gives an empty alias, so callers must expect one.
INSTANTIATE_TEST_SUITE_P(Cases, DeriveAlias, ::testing::Values(
    AliasCase{"My Photos 2!", "myphotos2"},
    AliasCase{"Éléments Ünd Öl", "élémentsündöl"},
    AliasCase{"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"}, // decomposed accent stays with its letter
    AliasCase{"C++ / Objective-C", "cobjectivec"},
    AliasCase{"日本 語", "日本語"},
    AliasCase{"?!.,;-", ""},
    AliasCase{"", ""}), CaseLabel());

} // namespace
