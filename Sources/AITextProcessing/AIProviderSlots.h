#pragma once

#include "AITextProcessing/AIProvider.h"

#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <functional>
#include <memory>

// The providers the AI text actions use, set by the module coordinator from the AI section.
struct AIProviderSlots {
    // The default entry's client; nothing without an active default entry.
    std::shared_ptr<AIProvider> provider;
    // The client for one action (its provider override, else the default entry, with its model override).
    std::function<std::shared_ptr<AIProvider>(const CustomAIAction& action)> providerResolver;
    // The client of an active entry by id with a given model (running an action again on another model).
    std::function<std::shared_ptr<AIProvider>(const QString& providerId, const QString& model)> providerFactory;
};
