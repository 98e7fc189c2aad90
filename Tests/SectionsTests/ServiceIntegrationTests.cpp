/*
 * Tests the sections that hold settings for outside services, and the helper functions of their
 * enums. Most tests follow one pattern: decode a small JSON text, compare the fields, then send a
 * value with other contents through throughFile to see that writing and reading agree. They pin
 * down the difference between an absent key, a null, and an empty string or list. The table at the
 * end lists inputs that these sections must reject.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/GitHubConfig.h"
#include "HaldenCore/Sections/HomeAssistantConfig.h"
#include "HaldenCore/Sections/ObsidianConfig.h"
#include "HaldenCore/Sections/ReachyConfig.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"
#include "HaldenCore/Sections/WhatsAppConfig.h"
#include "HaldenCore/Sections/YourlsConfig.h"

using namespace SectionTesting;

namespace {

TEST(GitHubConfig, DefaultsAndEmptyList) {
    const GitHubConfig c = decoded<GitHubConfig>("{}");
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.projectDirectories, QStringList{"~/Documents/Projects"});
    EXPECT_EQ(c.cmdReturnAction, GitHubQuickAction::openInTerminal);
    EXPECT_EQ(c.shiftReturnAction, GitHubQuickAction::openLocalFolder);
    // An empty list is a choice and stays empty, while an absent key or a null brings back the
    // default folder.
    EXPECT_TRUE(decoded<GitHubConfig>(R"({"projectDirectories": []})").projectDirectories.isEmpty());
    EXPECT_EQ(decoded<GitHubConfig>(R"({"projectDirectories": null})").projectDirectories, QStringList{"~/Documents/Projects"});
    EXPECT_EQ(decoded<GitHubConfig>(R"({"cmdReturnAction": "gitPull"})").cmdReturnAction, GitHubQuickAction::gitPull);

    // Each field differs from its default, so one lost in writing or reading would make the
    // comparison fail.
    const GitHubConfig changed{true, {"~/src", "/work"}, GitHubQuickAction::copyRepoURL, GitHubQuickAction::gitCommitPush};
    EXPECT_EQ(throughFile(changed).value(), changed);
    EXPECT_EQ(changed.toJson().toObject().value("cmdReturnAction").toString(), "copyRepoURL");
}

TEST(GitHubQuickAction, CasesAndMatching) {
    // The first and last cases are checked as well as the count, so reordering the enum's cases
    // can fail this test.
    const auto all = Json::allCases<GitHubQuickAction>();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.front(), GitHubQuickAction::openLocalFolder);
    EXPECT_EQ(all.back(), GitHubQuickAction::copyRepoURL);
    EXPECT_EQ(displayName(GitHubQuickAction::gitCommitPush), "Git Commit & Push");

    // Sets just the action id, so the matches below cannot depend on another field of the item.
    const auto item = [](const QString& actionId) {
        CommandItem i;
        i.actionId = actionId;
        return i;
    };
    // The dot after the action name matters: "github.open-local." also begins with "github.open",
    // but it must not count as openOnGitHub.
    EXPECT_FALSE(matches(GitHubQuickAction::openOnGitHub, item("github.open-local./home/u/src/repo")));
    EXPECT_TRUE(matches(GitHubQuickAction::openOnGitHub, item("github.open.owner/repo")));
    EXPECT_TRUE(matches(GitHubQuickAction::openLocalFolder, item("github.open-local./home/u/src/repo")));
    EXPECT_TRUE(matches(GitHubQuickAction::gitCommitPush, item("github.commit.owner/repo")));
    // gitCommitPush goes by the commit id; a push id does not match it, although its name contains
    // both words.
    EXPECT_FALSE(matches(GitHubQuickAction::gitCommitPush, item("github.push.owner/repo")));
    // Matching is case-sensitive, and as the next line shows, the id must begin with the action's
    // text and not merely contain it.
    EXPECT_FALSE(matches(GitHubQuickAction::gitPull, item("GitHub.pull.owner/repo")));
    EXPECT_FALSE(matches(GitHubQuickAction::copyRepoURL, item("x.github.copyurl.owner/repo")));
}

TEST(WhatsAppConfig, Contacts) {
    const WhatsAppConfig on = decoded<WhatsAppConfig>(R"({"enabled": true})");
    EXPECT_TRUE(on.enabled);
    EXPECT_TRUE(on.contacts.isEmpty());
    // A phone may be an empty string, but the key must be there: the table at the end rejects a
    // contact whose phone is missing or null.
    const WhatsAppConfig c = decoded<WhatsAppConfig>(R"({"contacts": [{"id":"1","name":"Ann","phone":""}]})");
    ASSERT_EQ(c.contacts.size(), 1);
    EXPECT_EQ(c.contacts[0].phone, "");
    const WhatsAppConfig two{true, {{"A", "Ann", "+31 6 1234"}, {"B", "Bob", "555"}}};
    EXPECT_EQ(throughFile(two).value(), two);
}

TEST(ObsidianConfig, CaptureModeAndVault) {
    EXPECT_EQ(decoded<ObsidianConfig>("{}"), (ObsidianConfig{false, std::nullopt, ObsidianConfig::QuickCaptureMode::dailyNote}));
    // The file uses "quick" and "daily", not the case names quickNote and dailyNote, which the
    // table at the end rejects. Renaming a case in C++ must therefore leave these strings alone.
    EXPECT_EQ(decoded<ObsidianConfig>(R"({"quickCaptureMode": "quick"})").quickCaptureMode,
              ObsidianConfig::QuickCaptureMode::quickNote);
    // Comparing the whole object also proves that an unset vault writes no key.
    EXPECT_EQ(ObsidianConfig{}.toJson().toObject(), (QJsonObject{{"enabled", false}, {"quickCaptureMode", "daily"}}));
    EXPECT_EQ(displayName(ObsidianConfig::QuickCaptureMode::quickNote), "Quick Note");

    const ObsidianConfig emptyVault = decoded<ObsidianConfig>(R"({"preferredVault": ""})");
    // The field is an optional, so this fails if the empty string was read as no vault. Empty and
    // absent stay distinct through writing and reading.
    EXPECT_EQ(emptyVault.preferredVault, QString(""));
    EXPECT_EQ(emptyVault.toJson().toObject().value("preferredVault"), QJsonValue(""));
    EXPECT_EQ(throughFile(emptyVault).value(), emptyVault);
    EXPECT_FALSE(throughFile(ObsidianConfig{}).value().preferredVault);
}

TEST(HomeAssistantConfig, EntityChoice) {
    const HomeAssistantConfig none = decoded<HomeAssistantConfig>("{}");
    // Three states are kept apart: no choice, which writes no key, an empty choice, which writes
    // an empty list, and a list of ids. Code that tests for emptiness alone would merge the first
    // two.
    EXPECT_FALSE(none.enabledEntityIds);
    EXPECT_FALSE(none.toJson().toObject().contains("enabledEntityIds"));
    const HomeAssistantConfig empty = decoded<HomeAssistantConfig>(R"({"enabledEntityIds": []})");
    EXPECT_EQ(empty.enabledEntityIds, QStringList{});
    EXPECT_EQ(empty.toJson().toObject().value("enabledEntityIds"), QJsonValue(QJsonArray{}));
    const HomeAssistantConfig some{true, "http://ha.local:8123", QStringList{"light.desk", "scene.movie"}};
    EXPECT_EQ(throughFile(some).value(), some);
}

struct VolumeCase {
    const char* json;
    qint64 percent;
};

class ReachyVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ReachyVolume, IsClampedOnDecoding) {
    EXPECT_EQ(decoded<ReachyConfig>(GetParam().json).duckVolumePercent, GetParam().percent) << GetParam().json;
}

// Whole numbers are clamped to 0 to 100: 150 gives 100, -5 gives 0, and 0, 37 and 100 pass
// unchanged. An absent key or a null gives 20. The last row is the lowest qint64, which must reach
// 0 without overflowing on the way. Clamping does not extend to wrong types, since 37.5 and "20"
// fail the section in the table below.
INSTANTIATE_TEST_SUITE_P(Cases, ReachyVolume, ::testing::Values(
    VolumeCase{"{}", 20},
    VolumeCase{R"({"duckVolumePercent": null})", 20},
    VolumeCase{R"({"duckVolumePercent": 150})", 100},
    VolumeCase{R"({"duckVolumePercent": -5})", 0},
    VolumeCase{R"({"duckVolumePercent": 0})", 0},
    VolumeCase{R"({"duckVolumePercent": 100})", 100},
    VolumeCase{R"({"duckVolumePercent": 37})", 37},
    VolumeCase{R"({"duckVolumePercent": -9223372036854775808})", 0}), CaseLabel());

TEST(ReachyConfig, InitialiserClampsAssignmentDoesNot) {
    ReachyConfig c = ReachyConfig::make(true, "http://reachy.local", ReachyMusicBehavior::lowerMacVolume, 250);
    EXPECT_EQ(c.duckVolumePercent, 100);
    // The field is plain data, so an assignment skips the clamp in make. The 250 is written to
    // JSON as it stands and becomes 100 when read again, so code that uses the value in between
    // can meet one above 100.
    c.duckVolumePercent = 250;
    EXPECT_EQ(c.toJson().toObject().value("duckVolumePercent").toInteger(), 250);
    const ReachyConfig reloaded = throughFile(c).value();
    EXPECT_EQ(reloaded.duckVolumePercent, 100);
    EXPECT_EQ(reloaded.musicBehavior, ReachyMusicBehavior::lowerMacVolume);
    EXPECT_EQ(displayName(ReachyMusicBehavior::lowerMacVolume), "Lower the volume while talking");
}

TEST(AddressSections, BuiltInAddressOnlyWhenAbsent) {
    // The built-in address fills in for an absent key; one given in the file is taken as it is.
    EXPECT_EQ(decoded<YourlsConfig>(R"({"enabled": true})"), (YourlsConfig{true, YourlsConfig::defaultBaseURL()}));
    EXPECT_EQ(decoded<YourlsConfig>(R"({"baseURL": "https://sho.rt"})").baseURL, "https://sho.rt");
    EXPECT_EQ(decoded<TimeTrackingConfig>("{}").baseURL, TimeTrackingConfig::defaultBaseURL());
    const TimeTrackingConfig t{true, "https://time.example.com"};
    EXPECT_EQ(throughFile(t).value(), t);
    // The address is written even when it is the default. Once saved, a file carries it explicitly
    // and no longer follows a change of the built-in one.
    EXPECT_EQ(sortedKeys(YourlsConfig{}.toJson()), QStringList({"baseURL", "enabled"}));
}

class IntegrationFailure : public ::testing::TestWithParam<Input> {};

// Each row's function pointer decodes the text as that row's section.
TEST_P(IntegrationFailure, FailsTheSection) { EXPECT_FALSE(GetParam().decode(GetParam().json)); }

// Enum strings must match exactly, including case: "GitPull" fails where "gitPull" is accepted,
// and an unknown name is an error instead of falling back to the default. A fault inside one
// contact fails the whole section, and an id given as the number 1 is not turned into a string.
INSTANTIATE_TEST_SUITE_P(Sections, IntegrationFailure, ::testing::Values(
    Input{"github", R"({"cmdReturnAction": "GitPull"})", decodes<GitHubConfig>},
    Input{"github", R"({"shiftReturnAction": "openFinder"})", decodes<GitHubConfig>},
    Input{"github", R"({"projectDirectories": "~/src"})", decodes<GitHubConfig>},
    Input{"github", R"({"enabled": "false"})", decodes<GitHubConfig>},
    Input{"whatsapp", R"({"contacts": [{"id":"1","name":"Ann"}]})", decodes<WhatsAppConfig>},
    Input{"whatsapp", R"({"contacts": [{"id":"1","name":"Ann","phone":null}]})", decodes<WhatsAppConfig>},
    Input{"whatsapp", R"({"contacts": [{"id":1,"name":"Ann","phone":"1"}]})", decodes<WhatsAppConfig>},
    Input{"whatsapp", R"({"contacts": {}})", decodes<WhatsAppConfig>},
    Input{"obsidian", R"({"quickCaptureMode": "quickNote"})", decodes<ObsidianConfig>},
    Input{"obsidian", R"({"quickCaptureMode": "dailyNote"})", decodes<ObsidianConfig>},
    Input{"obsidian", R"({"preferredVault": 3})", decodes<ObsidianConfig>},
    Input{"reachy", R"({"duckVolumePercent": 37.5})", decodes<ReachyConfig>},
    Input{"reachy", R"({"duckVolumePercent": "20"})", decodes<ReachyConfig>},
    Input{"reachy", R"({"musicBehavior": "pause"})", decodes<ReachyConfig>},
    Input{"reachy", R"({"musicBehavior": "None"})", decodes<ReachyConfig>},
    Input{"reachy", R"({"baseURL": null, "enabled": 1})", decodes<ReachyConfig>},
    Input{"homeAssistant", R"({"baseURL": 8123})", decodes<HomeAssistantConfig>}), CaseLabel());

} // namespace
