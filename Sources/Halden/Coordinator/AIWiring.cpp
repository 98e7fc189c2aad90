/*
 * Chooses provider entries from the AI section and turns them into clients. Text actions and
 * palette chat follow different rules: a default that is named but switched off leaves text
 * actions without a provider, while the chat goes on to the first active entry.
 * configureAIProvider() installs closures that read the section again at each call, whereas
 * paletteChat() returns a function with its entry, model and prompt fixed. The last functions turn
 * the built-in catalogue into editable actions and add those a list lacks.
 */
#include "Halden/Coordinator/AIWiring.h"

#include "AITextProcessing/AIProviderFactory.h"
#include "AITextProcessing/BuiltInActions.h"

#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcCoordinator)

namespace AIWiring {

namespace {
std::optional<AIProviderEntry> activeEntry(const AIProcessingConfig& config, const QString& id) {
    // Both conditions are tested together, so an inactive entry does not hide a later active one
    // with the same id.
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

// Does not look at the default: with an inactive default and another active entry this is true,
// yet defaultAIProviderEntry() gives nothing.
bool hasActiveProvider(const AIProcessingConfig& config) { return firstActive(config).has_value(); }

std::optional<AIProviderEntry> defaultAIProviderEntry(const AIProcessingConfig& config) {
    // Returns even when the named entry is not usable. With A active, B inactive and B as default,
    // the result is nothing here, while paletteChatEntry() without an override gives A.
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
    // An override that is inactive or missing counts as no override; the fallback may itself be
    // empty.
    if (action.providerOverrideId)
        if (auto e = activeEntry(config, *action.providerOverrideId)) return e;
    return fallback;
}

void configureAIProvider(AIProviderSlots& target, const AIProcessingConfig& config, QPointer<QObject> owner,
                         std::function<AIProcessingConfig()> freshSection) {
    const std::optional<AIProviderEntry> entry = defaultAIProviderEntry(config);
    // This client is made once from the `config` passed in and stays until the next call, unlike
    // the closures below.
    target.provider = entry ? AIProviderFactory::makeProvider(*entry) : nullptr;
    // Both closures choose from the section as it is at the call: an entry switched off or removed since gets
    // nothing, even before the next reload.
    target.providerResolver = [owner, freshSection](const CustomAIAction& action) -> std::shared_ptr<AIProvider> {
        // Checked before freshSection() is called, which may reach into the owner.
        if (!owner) return nullptr;
        const AIProcessingConfig section = freshSection();
        const auto chosen = entryForAction(section, action, defaultAIProviderEntry(section));
        return chosen ? AIProviderFactory::makeProvider(*chosen, action.modelOverride) : nullptr;
    };
    target.providerFactory = [owner, freshSection](const QString& id, const QString& model) -> std::shared_ptr<AIProvider> {
        if (!owner) return nullptr;
        // The id is taken strictly: an unknown or inactive one gives null, with no step to the
        // default entry.
        const auto chosen = activeEntry(freshSection(), id);
        return chosen ? AIProviderFactory::makeProvider(*chosen, model) : nullptr;
    };
    // Comes after the closures are installed: without a default entry, an action whose own
    // override is active still gets a provider.
    if (!entry) {
        qCInfo(lcCoordinator, "AI provider configured: none active");
        return;
    }
    qCInfo(lcCoordinator, "AI provider configured: %s (%s)", qUtf8Printable(entry->name),
           qUtf8Printable(entry->defaultModel));
}

PaletteChatFunction paletteChat(const AIProcessingConfig& config) {
    const auto entry = paletteChatEntry(config);
    if (!entry) return nullptr;
    const QUrl endpoint(entry->endpointURL, QUrl::StrictMode);
    if (entry->endpointURL.isEmpty() || !endpoint.isValid()) return nullptr;
    const AIProviderEntry chosen = *entry;
    // An override that is set is used even if it is an empty string; only an absent one gives way
    // to the entry's model.
    const QString model = config.paletteChatModelOverride.value_or(entry->defaultModel);
    const QString systemPrompt = config.paletteChatSystemPrompt;
    // Captures copies, so a later change of the configuration does not reach a function already
    // handed out; paletteChat() has to be called again for that.
    return [chosen, model, systemPrompt](const QList<AIChatMessage>& transcript,
                                         std::function<void(std::optional<QString>, QString)> done) {
        const auto provider = AIProviderFactory::makeProvider(chosen, model);
        if (!provider) {
            done(std::nullopt, AIProviderError::of(AIProviderError::Case::invalidResponse).description());
            return;
        }
        AIChatMessages pairs;
        for (const AIChatMessage& m : transcript) pairs.append({m.role, m.content});
        // Capturing `provider` keeps the client alive for as long as the callback exists, since
        // the local pointer ends when this function returns.
        provider->completeChat(systemPrompt, pairs, [provider, done](std::expected<QString, AIFailure> answer) {
            if (answer) done(*answer, QString());
            else done(std::nullopt, describe(answer.error()));
        });
    };
}

QList<BuiltInTemplate> builtInTemplates() {
    QList<BuiltInTemplate> templates;
    for (const AIAction& a : BuiltInActions::all())
        templates.append({a.id, a.displayName, a.actionDescription, a.systemPrompt, a.outputMode, a.keyCode, a.modifiers});
    return templates;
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
    // The template has no fields for these options, so they are chosen by id here; a built-in
    // whose id changes falls back to no input prompt, no questions and one version.
    action.promptForInput = builtIn.id == QLatin1String("ai.general") || builtIn.id == QLatin1String("ai.explain") ||
                            builtIn.id == QLatin1String("ai.terminalCommands");
    action.askQuestions = builtIn.id == QLatin1String("ai.respondToEmail") || builtIn.id == QLatin1String("ai.improvePrompt");
    action.numberOfVersions = builtIn.id == QLatin1String("ai.respondToEmail") ? 3 : 1;
    return action;
}

std::optional<QList<CustomAIAction>> withMissingBuiltIns(const QList<CustomAIAction>& actions,
                                                         const QList<BuiltInTemplate>& catalogue) {
    QSet<QString> present;
    // Only ids are compared, so an action the user has edited counts as present and keeps its
    // edits.
    for (const CustomAIAction& a : actions) present.insert(a.id);
    QList<CustomAIAction> added;
    for (const BuiltInTemplate& builtIn : catalogue)
        if (!present.contains(builtIn.id)) added.append(seededAction(builtIn));
    if (added.isEmpty()) return std::nullopt;
    // With actions [x, ai.explain] and a catalogue of ai.general and ai.explain, the result is
    // [ai.general, x, ai.explain].
    return added + actions;
}

} // namespace AIWiring
