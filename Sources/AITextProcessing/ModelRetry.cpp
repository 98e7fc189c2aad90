/*
 * Writes the outcome of a successful model retry into the configuration, editing a copy so that an
 * unmatched provider leaves the stored one untouched.
 */
#include "AITextProcessing/ModelRetry.h"

#include "HaldenCore/Config/ConfigManager.h"

void successfulModelRetry(ConfigManager& configManager, const QString& providerID, const QString& model,
                          const QString& actionID) {
    HaldenConfig config = configManager.config();
    AIProcessingConfig& ai = config.aiProcessing;
    auto entry = std::find_if(ai.providers.begin(), ai.providers.end(), [&](const AIProviderEntry& e) {
        return e.id == providerID && e.isActive && e.models.contains(model);
    });
    if (entry == ai.providers.end()) return;
    entry->defaultModel = model;
    ai.defaultProviderId = providerID;
    // The loop stops at the first action with this id; an id that matches none still leaves the
    // new defaults to be saved.
    for (CustomAIAction& action : ai.customActions)
        if (action.id == actionID) {
            action.providerOverrideId.reset();
            action.modelOverride.reset();
            break;
        }
    configManager.setConfig(config);
    configManager.save();
}
