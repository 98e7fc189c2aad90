// The palette's AI answer settings: which provider and model the answer uses, and how the page's menus read and
// write the overrides.
#include "Halden/Settings/Palette/AIChatSettingsModel.h"
#include "Halden/Settings/Palette/AIChatSettingsSheet.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "Support/TestFolders.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The name is the id in upper case, so a test can tell a menu that shows names from one that shows
// ids: "openai" must appear as "OPENAI".
AIProviderEntry provider(const QString& id, bool active, QStringList models = {"m1", "m2"}, const QString& defaultModel = "m1") {
    AIProviderEntry p;
    p.id = id;
    p.name = id.toUpper();
    p.models = std::move(models);
    p.defaultModel = defaultModel;
    p.isActive = active;
    return p;
}

// Compares menus by their visible text and order; the values behind the options are not looked at.
QStringList labels(const QList<QNOption>& options) {
    QStringList out;
    for (const QNOption& o : options) out << o.label;
    return out;
}

} // namespace

// An override or default counts only while its provider exists and is active. Otherwise the search
// moves on, ending at the first active provider in list order, or at none.
TEST(AIChatSettings, TheOverrideThenTheDefaultThenTheFirstActiveProviderAnswers) {
    struct Case {
        const char* name;
        QList<AIProviderEntry> providers;
        std::optional<QString> overrideId;
        std::optional<QString> defaultId;
        std::optional<QString> resolved; // id, or none
        int resolvedModels = 2;          // the first match's models, to tell duplicates apart
    };
    // In the duplicate case the three entries named "d" have 1, 3 and 1 models. A count of 3
    // therefore proves that the inactive first entry was passed over and the later active one not
    // reached.
    const Case cases[] = {
        {"an active override", {provider("a", true), provider("b", true)}, "b", "a", "b"},
        {"an inactive override falls to the default", {provider("a", true), provider("b", false)}, "b", "a", "a"},
        {"a missing override falls to the default", {provider("a", true), provider("b", true)}, "zz", "b", "b"},
        {"an inactive default falls to the first active", {provider("a", false), provider("b", true), provider("c", true)}, "a", "a", "b"},
        {"no override and no default", {provider("a", false), provider("c", true)}, std::nullopt, std::nullopt, "c"},
        {"nothing active", {provider("a", false)}, "a", "a", std::nullopt},
        {"no providers", {}, std::nullopt, std::nullopt, std::nullopt},
        {"duplicate ids take the first active",
         {provider("d", false, {"x"}), provider("d", true, {"p", "q", "r"}), provider("d", true, {"s"})}, "d", std::nullopt, "d", 3},
    };
    for (const Case& c : cases) {
        AIProcessingConfig ai;
        ai.providers = c.providers;
        ai.paletteChatProviderOverrideId = c.overrideId;
        ai.defaultProviderId = c.defaultId;
        const auto resolved = AIChatSettingsModel::resolvedProvider(ai);
        // Stops the test on a mismatch, so past the next line both optionals are known to hold a
        // value.
        ASSERT_EQ(resolved.has_value(), c.resolved.has_value()) << c.name;
        if (!resolved) continue;
        EXPECT_EQ(resolved->id, *c.resolved) << c.name;
        EXPECT_EQ(resolved->models.size(), c.resolvedModels) << c.name;
    }
}

TEST(AIChatSettings, TheMenusOfferActiveProvidersAndTheResolvedProvidersModels) {
    AIProcessingConfig ai;
    // With neither override nor default set, the first active entry, "openai", is the resolved
    // one. The inactive "off" must not take a place in the menu.
    ai.providers = {provider("openai", true, {"gpt-a", "gpt-b"}, "gpt-a"), provider("off", false), provider("one", true, {"solo"}, "solo")};
    EXPECT_EQ(labels(AIChatSettingsModel::providerOptions(ai)), QStringList({"Default", "OPENAI", "ONE"}));
    EXPECT_TRUE(AIChatSettingsModel::showsModelField(ai));
    EXPECT_EQ(labels(AIChatSettingsModel::modelOptions(ai)), QStringList({"Default (gpt-a)", "gpt-a", "gpt-b"}));
    // A provider with one model offers no choice.
    ai.paletteChatProviderOverrideId = "one";
    EXPECT_FALSE(AIChatSettingsModel::showsModelField(ai));
    // The override still says "one", which now points at nothing; that must leave just the Default
    // entry and no model field.
    ai.providers.clear();
    EXPECT_EQ(labels(AIChatSettingsModel::providerOptions(ai)), QStringList({"Default"}));
    EXPECT_FALSE(AIChatSettingsModel::showsModelField(ai));
}

// The page writes every choice at once; Default stores no override; a model override outlives a provider change.
TEST(AIChatSettings, ThePageWritesItsChoicesAsTheyAreMade) {
    // Declared before the ConfigManager that works in it, so the folder is destroyed after the
    // manager.
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) {
        // The default model of "b" is its second one, so "Default (b2)" cannot come from simply
        // taking the first in the list.
        c.aiProcessing.providers = {provider("a", true, {"a1", "a2"}, "a1"), provider("b", true, {"b1", "b2", "b3"}, "b2"),
                                    provider("c", true, {"c1"}, "c1")};
        c.aiProcessing.defaultProviderId = "a";
    });
    AIChatSettingsSheet sheet(config);
    sheet.resize(520, 600);
    // The sheet has to be shown, since isVisible() is false for a child of a hidden window.
    sheet.show();
    EXPECT_EQ(sheet.titleLabel()->text(), "Prompt and Provider");
    EXPECT_EQ(sheet.cancelButton()->text(), "Done");
    // There is nothing to save at the end because each choice is written when made, which is also
    // why the cancel button reads "Done".
    EXPECT_FALSE(sheet.saveButton());
    EXPECT_EQ(sheet.providerMenu()->selectedLabel(), "Default");
    EXPECT_TRUE(sheet.modelField()->isVisible());
    EXPECT_EQ(labels(sheet.modelMenu()->options()).first(), "Default (a1)");

    // Menu positions count the Default entry as 0, so provider "b", at index 1 in the config, is
    // at 2.
    sheet.providerMenu()->choose(2); // "B"
    EXPECT_EQ(config.config().aiProcessing.paletteChatProviderOverrideId, std::optional<QString>("b"));
    // No events are processed in between: the model menu must be rebuilt before choose() returns.
    EXPECT_EQ(labels(sheet.modelMenu()->options()), QStringList({"Default (b2)", "b1", "b2", "b3"}));
    sheet.modelMenu()->choose(3); // "b3"
    EXPECT_EQ(config.config().aiProcessing.paletteChatModelOverride, std::optional<QString>("b3"));

    sheet.providerMenu()->choose(3); // "C": one model, no Model field; the model override stays
    EXPECT_FALSE(sheet.modelField()->isVisible());
    EXPECT_EQ(config.config().aiProcessing.paletteChatModelOverride, std::optional<QString>("b3"));

    // Default clears the stored id instead of writing "a". The provider then resolves to "a"
    // through defaultProviderId, and its two models bring the Model field back.
    sheet.providerMenu()->choose(0); // "Default"
    EXPECT_FALSE(config.config().aiProcessing.paletteChatProviderOverrideId.has_value());
    EXPECT_TRUE(sheet.modelField()->isVisible());
    // "b3" is still stored although "a" has no such model; picking entry 0 is what clears it.
    sheet.modelMenu()->choose(0);
    EXPECT_FALSE(config.config().aiProcessing.paletteChatModelOverride.has_value());

    // The prompt is stored as typed, keystroke by keystroke, untrimmed.
    sheet.promptEditor()->editor()->selectAll();
    QTest::keyClicks(sheet.promptEditor()->editor(), " Hi ");
    EXPECT_EQ(config.config().aiProcessing.paletteChatSystemPrompt, " Hi ");

    // Providers changed in the AI settings show at once.
    config.updateConfig([](HaldenConfig& c) { c.aiProcessing.providers[1].isActive = false; });
    // The change came from outside the sheet, so the open menu has to follow the config and not
    // just its own clicks. Index 1 in the config is "b", hence the missing "B".
    EXPECT_EQ(labels(sheet.providerMenu()->options()), QStringList({"Default", "A", "C"}));
}
