/*
 * Describes the pane to the settings window: its section entry with a factory for the widget, and
 * its rows for the settings search. The rows start from a fixed table, and searchRows adds the
 * names of known and configured providers to the keywords of one of them. It works from the
 * configuration passed in and keeps nothing between calls, so a renamed provider is found once the
 * rows are built again.
 */
#include "Halden/Settings/AI/AIProcessingPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text aiRows[] = {
    {"aiProcessing.providers", "AI Providers", nullptr, SettingsSections::aiProcessing, "sparkles", "provider providers api key model models openai anthropic claude chatgpt openrouter ollama custom server connect"},
    {"aiProcessing.pasteWhenNone", "Paste When Nothing Is Selected", nullptr, SettingsSections::aiProcessing, "doc.on.clipboard", "paste clipboard selection output result"},
    {"aiProcessing.keepResult", "Keep Result on Clipboard", nullptr, SettingsSections::aiProcessing, "clipboard", "keep result clipboard output copy"},
    {"aiProcessing.copyPreview", "Copy Preview Results", nullptr, SettingsSections::aiProcessing, "doc.on.doc", "copy preview results output terminal commands"},
    {"aiProcessing.style", "Global Style Rules", nullptr, SettingsSections::aiProcessing, "text.quote", "style rules prompt system prompt tone global"},
    {"aiProcessing.trigger", "Palette Trigger", "Prefix for AI mode in the palette", SettingsSections::aiProcessing, "sparkles", "trigger prefix palette ai mode chat slash"},
    {"aiProcessing.constants", "User Constants", nullptr, SettingsSections::aiProcessing, "person", "user constants context name role language date time home variables"},
    {"aiProcessing.chatGPTClientId", "ChatGPT Client ID", "Offers Sign in with ChatGPT", SettingsSections::aiProcessing, "key", "chatgpt client id oauth sign in openai registration advanced"},
    {"aiProcessing.log", "Log AI Requests", nullptr, SettingsSections::aiProcessing, "doc.text.magnifyingglass", "log logging requests debug prompts replies request log history"},
    {"aiProcessing.actions", "Custom Actions", nullptr, SettingsSections::aiProcessing, "sparkles", "custom actions add action prompt shortcut ai actions no custom actions"},
};
// clang-format on

} // namespace

// The providers row is found by the name of every kind of provider the pane offers a card for, and of every
// provider set up.
QList<SettingsSearchResult> AIProcessingPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(aiRows);
    QStringList names;
    for (const AIProviderKind& kind : AIProviderKind::allCases()) names << kind.name().toLower();
    // Names in the configuration can hold stray white space, which simplified() reduces to single
    // spaces: "  My   Server " becomes "my server".
    for (const AIProviderEntry& entry : config.aiProcessing.providers) names << entry.name.simplified().toLower();
    // An entry without a name has left an empty string here, which would only add spaces to the
    // keywords.
    names.removeAll(QString());
    // An entry named like its kind would otherwise put the same words in twice.
    names.removeDuplicates();
    // The row is found by its id, not its position, so the table can be reordered freely. The id
    // here must stay equal to the one in the table, or the provider names are silently left out.
    for (SettingsSearchResult& row : rows)
        if (row.id == QLatin1String("aiProcessing.providers")) row.keywords += u' ' + names.join(u' ');
    return rows;
}

SettingsPaneEntry AIProcessingPane::entry() {
    return {SettingsSections::aiProcessing, "AI Processing", "sparkles", "aiProcessing", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The pane is created without a parent, so whoever calls the factory must take it
                // over. It gets references, not copies: the configuration comes from the context,
                // the other three services are shared instances, and all of them have to outlive
                // the pane.
                return new AIProcessingPane({c.configManager, KeychainManager::shared(), ChatGPTAccount::shared(), OpenRouterSignIn::shared()});
            },
            AIProcessingPane::searchRows};
}
