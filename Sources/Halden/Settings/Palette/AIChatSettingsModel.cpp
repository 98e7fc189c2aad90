/*
 * Decides which AI provider answers in the palette and translates between the stored overrides and
 * the menus' values. The functions keep no state and work only on the configuration they are
 * given; the two choose functions change it in place, and saving it is up to the caller.
 */
#include "Halden/Settings/Palette/AIChatSettingsModel.h"

namespace AIChatSettingsModel {

namespace {
// Without an id the first active provider matches; with one, the provider must have that id and be
// active. The result is a copy, so it does not depend on the list living on.
std::optional<AIProviderEntry> firstActive(const AIProcessingConfig& ai, const std::optional<QString>& id) {
    for (const AIProviderEntry& p : ai.providers)
        if (p.isActive && (!id || p.id == *id)) return p;
    return std::nullopt;
}

// The reverse of the selection functions below: no override is shown as an empty value, and an
// empty value is stored as no override.
std::optional<QString> overrideOf(const QString& choice) {
    if (choice.isEmpty()) return std::nullopt;
    return choice;
}
} // namespace

std::optional<AIProviderEntry> resolvedProvider(const AIProcessingConfig& ai) {
    // An override whose provider is gone or inactive falls through to the next step and stays
    // stored. With override "a" inactive and default "b" active the result is "b"; once "a" is
    // active again it is used again.
    if (ai.paletteChatProviderOverrideId)
        if (auto p = firstActive(ai, ai.paletteChatProviderOverrideId)) return p;
    if (ai.defaultProviderId)
        if (auto p = firstActive(ai, ai.defaultProviderId)) return p;
    return firstActive(ai, std::nullopt);
}

QList<QNOption> providerOptions(const AIProcessingConfig& ai) {
    QList<QNOption> options{{QString(), QStringLiteral("Default")}};
    for (const AIProviderEntry& p : ai.providers)
        if (p.isActive) options.append({p.id, p.name});
    return options;
}

bool showsModelField(const AIProcessingConfig& ai) {
    const auto provider = resolvedProvider(ai);
    return provider && provider->models.size() >= 2;
}

QList<QNOption> modelOptions(const AIProcessingConfig& ai) {
    const auto provider = resolvedProvider(ai);
    if (!provider) return {};
    // The label names the resolved provider's default model, so this list must be rebuilt when the
    // provider changes.
    QList<QNOption> options{{QString(), QStringLiteral("Default (") + provider->defaultModel + QLatin1Char(')')}};
    for (const QString& model : provider->models) options.append({model, model});
    return options;
}

QString providerSelection(const AIProcessingConfig& ai) { return ai.paletteChatProviderOverrideId.value_or(QString()); }
QString modelSelection(const AIProcessingConfig& ai) { return ai.paletteChatModelOverride.value_or(QString()); }

void chooseProvider(AIProcessingConfig& ai, const QString& choice) { ai.paletteChatProviderOverrideId = overrideOf(choice); }
void chooseModel(AIProcessingConfig& ai, const QString& choice) { ai.paletteChatModelOverride = overrideOf(choice); }

} // namespace AIChatSettingsModel
