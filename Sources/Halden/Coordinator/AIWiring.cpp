#include "Halden/Coordinator/AIWiring.h"

#include <QSet>

namespace AIWiring {

namespace {
std::optional<AIProviderEntry> activeEntry(const AIProcessingConfig& config, const QString& id) {
    for (const AIProviderEntry& e : config.providers)
        if (e.id == id && e.isActive) return e;
    return std::nullopt;
}
std::optional<AIProviderEntry> firstActive(const AIProcessingConfig& config) {
    for (const AIProviderEntry& e : config.providers)
        if (e.isActive) return e;
    return std::nullopt;
}
} // namespace

std::optional<AIProviderEntry> defaultAIProviderEntry(const AIProcessingConfig& config) {
    if (config.defaultProviderId) return activeEntry(config, *config.defaultProviderId);
    return firstActive(config);
}

std::optional<AIProviderEntry> paletteChatEntry(const AIProcessingConfig& config) {
    if (!config.enabled || !config.enableAIChatInPalette) return std::nullopt;
    if (config.paletteChatProviderOverrideId)
        if (auto e = activeEntry(config, *config.paletteChatProviderOverrideId)) return e;
    if (config.defaultProviderId)
        if (auto e = activeEntry(config, *config.defaultProviderId)) return e;
    return firstActive(config);
}

std::optional<AIProviderEntry> entryForAction(const AIProcessingConfig& config, const CustomAIAction& action,
                                              const std::optional<AIProviderEntry>& fallback) {
    if (action.providerOverrideId)
        if (auto e = activeEntry(config, *action.providerOverrideId)) return e;
    return fallback;
}

CustomAIAction seededAction(const BuiltInTemplate& builtIn) {
    CustomAIAction action;
    action.id = builtIn.id;
    action.displayName = builtIn.displayName;
    action.actionDescription = builtIn.actionDescription;
    action.systemPrompt = builtIn.systemPrompt;
    action.outputMode = rawConfigValue(builtIn.outputMode);
    action.keyCode = builtIn.keyCode;
    action.modifiers = builtIn.modifiers;
    action.promptForInput = builtIn.id == QLatin1String("ai.general") || builtIn.id == QLatin1String("ai.explain") ||
                            builtIn.id == QLatin1String("ai.terminalCommands");
    action.askQuestions = builtIn.id == QLatin1String("ai.respondToEmail") || builtIn.id == QLatin1String("ai.improvePrompt");
    action.numberOfVersions = builtIn.id == QLatin1String("ai.respondToEmail") ? 3 : 1;
    return action;
}

std::optional<QList<CustomAIAction>> withMissingBuiltIns(const QList<CustomAIAction>& actions,
                                                         const QList<BuiltInTemplate>& catalogue) {
    QSet<QString> present;
    for (const CustomAIAction& a : actions) present.insert(a.id);
    QList<CustomAIAction> added;
    for (const BuiltInTemplate& builtIn : catalogue)
        if (!present.contains(builtIn.id)) added.append(seededAction(builtIn));
    if (added.isEmpty()) return std::nullopt;
    return added + actions;
}

} // namespace AIWiring
