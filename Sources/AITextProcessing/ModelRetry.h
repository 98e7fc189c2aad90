#pragma once

#include <QString>

class ConfigManager;

// After "Try Other Model" worked: that provider and model become the defaults and the retried action drops its own
// provider and model choice. Nothing changes when the provider entry is not active or does not list the model.
// The configuration file is written at once.
void successfulModelRetry(ConfigManager& configManager, const QString& providerID, const QString& model,
                          const QString& actionID);
