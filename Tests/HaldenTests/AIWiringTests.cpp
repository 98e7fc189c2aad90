/*
 * Checks which provider an AI feature ends up with and which built-in actions are seeded, working
 * on plain config values built in memory. The helpers build providers from an id and reduce a
 * result back to its id, so an expectation reads as "this id" or "nothing". The tests change one
 * config step by step, so an expectation depends on the assignments above it and the order of the
 * lines matters.
 */
#include "Halden/Coordinator/AIWiring.h"

#include <gtest/gtest.h>

using namespace AIWiring;

namespace {
AIProviderEntry entry(const QString& id, bool active) {
    AIProviderEntry e;
    e.id = id;
    e.name = id.toUpper();
    e.endpointURL = QStringLiteral("https://example.test/v1");
    e.defaultModel = QStringLiteral("m-") + id;
    e.isActive = active;
    return e;
}
// Keeps "no entry" as nullopt, so one EXPECT_EQ can compare against an id or against nothing.
std::optional<QString> idOf(const std::optional<AIProviderEntry>& e) {
    return e ? std::optional<QString>(e->id) : std::nullopt;
}
// Built on first use and then shared. The order of the ids is part of the tests: the seeded list
// must match it index by index, and index 3 has to stay ai.normalizeFilename for the deletion
// step.
const QList<BuiltInTemplate>& catalogue() {
    static const QList<BuiltInTemplate> all = [] {
        QList<BuiltInTemplate> list;
        for (const char* id : {"ai.correct", "ai.improve", "ai.makeConcise", "ai.normalizeFilename", "ai.summarize",
                               "ai.explain", "ai.general", "ai.respondToEmail", "ai.fixWhatsApp", "ai.improvePrompt",
                               "ai.terminalCommands"})
            list.append({id, QStringLiteral("Name ") + id, "desc", "prompt", OutputMode::showPreview, 8,
                         ModifierSet::leftOption});
        return list;
    }();
    return all;
}
} // namespace

TEST(AIWiring, DefaultEntryDoesNotFallThroughAnInactiveDefault) {
    AIProcessingConfig config;
    config.providers = {entry("a", false), entry("b", true), entry("c", true)};
    EXPECT_EQ(idOf(defaultAIProviderEntry(config)), "b");
    config.defaultProviderId = "c";
    EXPECT_EQ(idOf(defaultAIProviderEntry(config)), "c");
    // "a" exists but is inactive, so the answer is nothing, although "b" is active and was the
    // answer while no default was set.
    config.defaultProviderId = "a";
    EXPECT_EQ(idOf(defaultAIProviderEntry(config)), std::nullopt);
    // The palette chat does fall through to the first active entry.
    EXPECT_EQ(idOf(paletteChatEntry(config)), "b");
    config.paletteChatProviderOverrideId = "c";
    EXPECT_EQ(idOf(paletteChatEntry(config)), "c");
    // An override that matches no provider counts as unset. The default "a" is inactive, so the
    // search ends at "b".
    config.paletteChatProviderOverrideId = "unknown";
    EXPECT_EQ(idOf(paletteChatEntry(config)), "b");
    config.providers = {entry("a", false)};
    EXPECT_EQ(idOf(paletteChatEntry(config)), std::nullopt);
}

TEST(AIWiring, PaletteChatIsOffWithTheSectionOrTheChatSwitch) {
    AIProcessingConfig config;
    config.providers = {entry("a", true)};
    EXPECT_EQ(idOf(paletteChatEntry(config)), "a");
    config.enabled = false;
    EXPECT_EQ(idOf(paletteChatEntry(config)), std::nullopt);
    config.enabled = true;
    config.enableAIChatInPalette = false;
    EXPECT_EQ(idOf(paletteChatEntry(config)), std::nullopt);
}

TEST(AIWiring, ActionOverrideFallsBackToTheCapturedDefault) {
    AIProcessingConfig config;
    config.providers = {entry("a", true), entry("b", false)};
    CustomAIAction action;
    // "b" is listed but inactive, so the override gives way to the captured entry.
    action.providerOverrideId = "b";
    EXPECT_EQ(idOf(entryForAction(config, action, entry("captured", true))), "captured");
    action.providerOverrideId = "a";
    EXPECT_EQ(idOf(entryForAction(config, action, entry("captured", true))), "a");
    // Without an override and a captured default there is no entry, although "a" is active in the
    // config.
    action.providerOverrideId.reset();
    EXPECT_EQ(idOf(entryForAction(config, action, std::nullopt)), std::nullopt);
}

TEST(AIWiring, SeedingAddsMissingBuiltInsAtTheFrontInCatalogueOrder) {
    const auto first = withMissingBuiltIns({}, catalogue());
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ((*first)[i].id, catalogue()[i].id);
    for (const CustomAIAction& a : *first) {
        // The templates differ only in id and name, so these flags must follow from the id.
        const bool prompts = a.id == "ai.general" || a.id == "ai.explain" || a.id == "ai.terminalCommands";
        EXPECT_EQ(a.promptForInput, prompts) << a.id.toStdString();
        EXPECT_EQ(a.askQuestions, a.id == "ai.respondToEmail" || a.id == "ai.improvePrompt") << a.id.toStdString();
        EXPECT_EQ(a.numberOfVersions, a.id == "ai.respondToEmail" ? 3 : 1);
        EXPECT_EQ(a.outputMode, "showPreview");
        EXPECT_EQ(a.keyCode, quint16(8));
        EXPECT_EQ(a.modifiers, ModifierSet::leftOption);
        EXPECT_FALSE(a.providerOverrideId || a.modelOverride || a.constantIds);
    }
    // A second pass adds nothing.
    EXPECT_FALSE(withMissingBuiltIns(*first, catalogue()).has_value());

    // A deleted built-in comes back at the front, ahead of the user's own actions.
    QList<CustomAIAction> edited = *first;
    // 11 seeded, minus one removed, plus the user's own makes 11; the restored built-in brings it
    // to 12.
    edited.removeAt(3);
    CustomAIAction mine;
    mine.id = "user.one";
    edited.prepend(mine);
    const auto again = withMissingBuiltIns(edited, catalogue());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ((*again)[0].id, "ai.normalizeFilename");
    EXPECT_EQ((*again)[1].id, "user.one");
    EXPECT_EQ(again->size(), 12);
}
