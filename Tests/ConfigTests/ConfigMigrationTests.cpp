/*
 * Checks what loading a configuration does to settings saved in an older form: a test fills a
 * configuration, it is written to a temporary folder as JSON, and constructing a ConfigManager on
 * that folder runs the upgrades. The tests then compare the manager's resulting configuration and
 * shortcut overrides with the expected ones. Most also count change notifications, which shows how
 * many separate assignments the upgrade made. Settings have to be in place before the manager is
 * constructed, since no later call triggers the upgrade.
 */
#include "HaldenCore/Config/ConfigManager.h"

#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A configuration on disk whose one-time steps are done, so only the step under test can change it.
class ConfigMigrationTest : public ::testing::Test {
protected:
    // Both flags are set before each test body, so a test of one of these upgrades has to reset
    // its own flag to false before loading.
    void SetUp() override {
        stored.aiProcessing.didUpgradeTerminalCommandsOutput = true;
        stored.aiProcessing.didUpgradeExplainInput = true;
    }
    // Writes both files first because the constructor reads them. Calling it again would overwrite
    // config.json with `stored`, undoing whatever the folder held by then.
    std::unique_ptr<ConfigManager> load(const QList<ShortcutBinding>& overrides = {}) {
        writeFileBytes(dir.filePath("config.json"), Json::prettyPrinted(stored.toJson()));
        writeFileBytes(dir.filePath("shortcuts.json"), Json::prettyPrinted(Json::encode(overrides)));
        auto manager = std::make_unique<ConfigManager>(dir.path());
        return manager;
    }
    // Notifications beyond the two that loading itself posts.
    int extraConfigChanges() const { return notifications.count(Notifications::configChanged) - 1; }
    // Zero means exactly one post, the one from loading; with no post at all the result would be
    // -1, so expecting 0 also proves that loading announced itself.
    int extraShortcutChanges() const { return notifications.count(Notifications::shortcutsChanged) - 1; }

    QTemporaryDir dir;
    HaldenConfig stored;
    // As a fixture member it exists before the test body constructs a manager, so posts made
    // inside the constructor are counted too.
    NotificationRecorder notifications;
};

// Gives the key, modifiers, name and logo recognizable values, so a test can see each of them
// carried over into the web search site.
AppLauncherBinding website(const QString& id, const QString& url) {
    return AppLauncherBinding::make(id, 45, ModifierSet(243), QString(), "News", std::nullopt, url,
                                    QByteArray("logo"), QStringLiteral("nw"));
}

TEST_F(ConfigMigrationTest, NothingToMigrateAssignsNothing) {
    auto manager = load();
    EXPECT_EQ(extraConfigChanges(), 0);
    EXPECT_EQ(extraShortcutChanges(), 0);
    // Equality with `stored` also shows that writing to JSON and loading back loses nothing.
    EXPECT_EQ(manager->config(), stored);
}

TEST_F(ConfigMigrationTest, WebsiteBindingsBecomeWebSearchSites) {
    stored.applicationLauncher.bindings.append(website("b1", "https://News.example.com"));
    stored.applicationLauncher.bindings.append(website("b2", "https://new.example.org/{query}"));
    stored.applicationLauncher.bindings.append(website("b3", "https://new.example.org/{query}"));
    const qsizetype sitesBefore = stored.webSearch.sites.size();
    // Read after the three appends, so subtracting 3 gives the number of default bindings, which
    // must survive.
    const qsizetype appsBefore = stored.applicationLauncher.bindings.size() - 3;
    stored.webSearch.sites.append(WebSearchSite{"existing", "", "Existing", "https://news.example.com", "globe",
                                                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    auto manager = load();
    const HaldenConfig c = manager->config();

    // The first matches an existing site except for case; the other two (same address) both become sites.
    ASSERT_EQ(c.webSearch.sites.size(), sitesBefore + 3);
    // Index sitesBefore holds "existing", so the first converted binding, b2, follows at
    // sitesBefore + 1. Its "globe" is not taken from the binding; the migration supplies it.
    const WebSearchSite& made = c.webSearch.sites.at(sitesBefore + 1);
    EXPECT_EQ(made, (WebSearchSite{"b2", "", "News", "https://new.example.org/{query}", "globe", std::nullopt,
                                   QByteArray("logo"), QStringLiteral("nw"), quint16(45), ModifierSet(243)}));
    // b3 survives although b2 has the same address: bindings are matched against the sites already
    // stored, not against each other.
    EXPECT_EQ(c.webSearch.sites.last().id, "b3");
    EXPECT_EQ(c.applicationLauncher.bindings.size(), appsBefore);
    for (const AppLauncherBinding& b : c.applicationLauncher.bindings) EXPECT_FALSE(b.websiteURL.has_value());
    // Two sites appear and three bindings go with only two posts, so changes are assigned as whole
    // lists, not item by item.
    EXPECT_EQ(extraConfigChanges(), 2);
}

TEST_F(ConfigMigrationTest, WebsiteBindingOfAKnownSiteIsOnlyRemoved) {
    stored.applicationLauncher.bindings.append(website("b1", "https://NEWS.example.com"));
    // Replaces the default sites instead of appending, so the expected size is simply 1.
    stored.webSearch.sites = {WebSearchSite{"s", "", "News", "https://news.example.com", "globe", std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    auto manager = load();
    EXPECT_EQ(manager->config().webSearch.sites.size(), 1);
    EXPECT_EQ(extraConfigChanges(), 1);
}

CustomAIAction action(const QString& id, const QString& outputMode) {
    CustomAIAction a;
    a.id = id;
    a.displayName = id;
    a.outputMode = outputMode;
    return a;
}

TEST_F(ConfigMigrationTest, TerminalCommandsSwitchToTheExplainedPreviewOnce) {
    stored.aiProcessing.didUpgradeTerminalCommandsOutput = false;
    // Two actions share the id, so the test shows that both the id and the "showPreview" mode must
    // match before an action is switched.
    stored.aiProcessing.customActions = {action("ai.terminalCommands", "showPreview"),
                                         action("ai.terminalCommands", "replaceClipboard"), action("other", "showPreview")};
    auto manager = load();
    const auto actions = manager->config().aiProcessing.customActions;
    EXPECT_TRUE(manager->config().aiProcessing.didUpgradeTerminalCommandsOutput);
    EXPECT_EQ(actions[0].outputMode, "explainedPreview");
    EXPECT_EQ(actions[1].outputMode, "replaceClipboard");
    EXPECT_EQ(actions[2].outputMode, "showPreview");
    EXPECT_EQ(extraConfigChanges(), 2); // the flag, then the one action
}

TEST_F(ConfigMigrationTest, ExplainAsksForInputAndGetsTheNewerTextsOnlyWhereUnedited) {
    stored.aiProcessing.didUpgradeExplainInput = false;
    CustomAIAction stock = action("ai.explain", "showPreview");
    // This prompt has to stay word for word as it is: the upgrade replaces only a text it
    // recognizes as unedited, and a changed character would make it count as the user's own.
    stock.systemPrompt = "Explain the text provided inside <input> tags in simple, easy-to-understand terms. Assume the "
                         "reader has no specialized knowledge of the subject.";
    stock.actionDescription = "Explains copied text in simple, easy-to-understand terms. Shows result in a preview panel.";
    CustomAIAction edited = stock;
    edited.systemPrompt = "My own prompt";
    stored.aiProcessing.customActions = {stock, edited};
    auto manager = load();
    const auto actions = manager->config().aiProcessing.customActions;
    EXPECT_TRUE(actions[0].promptForInput);
    EXPECT_TRUE(actions[0].systemPrompt.contains("If <instructions> tags are present"));
    EXPECT_EQ(actions[0].actionDescription,
              "Explains copied text, optionally focusing on what you specify. Shows result in a preview panel.");
    EXPECT_TRUE(actions[1].promptForInput);
    EXPECT_EQ(actions[1].systemPrompt, "My own prompt");
    // Each text is judged separately: the edited prompt stays, while the untouched description of
    // the same action is still renewed.
    EXPECT_EQ(actions[1].actionDescription, actions[0].actionDescription);
    // Five fields change across the two actions, yet there are three posts: one for the flag and
    // one per action.
    EXPECT_EQ(extraConfigChanges(), 3);

    // A later load finds the flag set and changes nothing.
    auto again = std::make_unique<ConfigManager>(dir.path());
    EXPECT_EQ(again->config().aiProcessing.customActions, manager->config().aiProcessing.customActions);
}

ShortcutBinding over(const QString& id, std::optional<quint16> key, quint16 modifiers) {
    return {id, "voiceTranscription", "Dictate", key, ModifierSet(modifiers), ModifierMatchStrategy::exact};
}

// Each row pairs a profile's own shortcut with an optional override under the same shortcut id. A
// usable override saves a profile whose own key is a lone modifier: with key 61 overridden by
// Control+D, the profile stays but loses its key and modifiers. If the override is a lone modifier
// as well, both go.
TEST_F(ConfigMigrationTest, LoneModifierShortcutsAreDroppedOrCleared) {
    struct Case {
        const char* name;
        quint16 profileKey;
        quint16 profileModifiers;
        std::optional<ShortcutBinding> override;
        bool profileKept;
        // Checked only when the profile is kept.
        bool keyCleared;
        bool overrideKept;
    };
    DictationProfile profile = DictationProfile::defaultDictate();
    const QString sid = profile.shortcutId();
    const QList<Case> cases = {
        {"right Option alone, no override", 61, 0, std::nullopt, false, false, false},
        {"override on Control+D keeps it without a key", 61, 0, over(sid, 2, 3), true, true, true},
        {"override on right Shift alone", 61, 0, over(sid, 60, 0), false, false, false},
        {"left Option with its own side only", 58, 16, std::nullopt, true, false, false},
        {"Caps Lock alone", 57, 0, std::nullopt, true, false, false},
        {"both Option sides", 58, 48, std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per row keeps files from an earlier row out of the next load.
        QTemporaryDir folder;
        HaldenConfig config = stored;
        DictationProfile p = profile;
        p.keyCode = c.profileKey;
        p.modifiers = ModifierSet(c.profileModifiers);
        config.transcription.profiles = {p};
        writeFileBytes(folder.filePath("config.json"), Json::prettyPrinted(config.toJson()));
        QList<ShortcutBinding> overrides;
        if (c.override) overrides.append(*c.override);
        writeFileBytes(folder.filePath("shortcuts.json"), Json::prettyPrinted(Json::encode(overrides)));
        ConfigManager manager(folder.path());
        const auto profiles = manager.config().transcription.profiles;
        // Has to be an ASSERT, since profiles[0] below would be out of range on an empty list.
        ASSERT_EQ(profiles.size(), c.profileKept ? 1 : 0);
        if (c.profileKept) {
            EXPECT_EQ(profiles[0].keyCode.has_value(), !c.keyCleared);
            EXPECT_EQ(profiles[0].modifiers.has_value(), !c.keyCleared);
        }
        EXPECT_EQ(manager.shortcutOverrides().size(), c.overrideKept ? 1 : 0);
    }
}

TEST_F(ConfigMigrationTest, LoneModifierOverridesAreRemoved) {
    // Without profiles, only the overrides themselves are under test.
    stored.transcription.profiles.clear();
    // "a" and "b" share key 55, but 192 is 64 + 128, so "a" carries one modifier bit more than "b"
    // and is removed. "c" has no key and stays.
    auto manager = load({over("a", 55, 192), over("b", 55, 64), over("c", std::nullopt, 0), over("d", 62, 3)});
    QStringList ids;
    for (const ShortcutBinding& b : manager->shortcutOverrides()) ids << b.id;
    EXPECT_EQ(ids, (QStringList{"b", "c"}));
    // Two overrides are removed in a single assignment, hence one post.
    EXPECT_EQ(extraShortcutChanges(), 1);
}

} // namespace
