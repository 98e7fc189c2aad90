#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"

#include <QList>

#include <optional>

// The palette's AI answer: which provider and model it uses, and how the page's two menus read and write the
// overrides. An empty menu value stands for "Default" and stores no override.
namespace AIChatSettingsModel {

// The active provider the override names, else the active default provider, else the first active one.
std::optional<AIProviderEntry> resolvedProvider(const AIProcessingConfig& ai);

// "Default", then each active provider by name, in configured order.
QList<QNOption> providerOptions(const AIProcessingConfig& ai);
// The Model field is shown only for a resolved provider with two or more models.
bool showsModelField(const AIProcessingConfig& ai);
// "Default (<its default model>)", then the resolved provider's models.
QList<QNOption> modelOptions(const AIProcessingConfig& ai);

QString providerSelection(const AIProcessingConfig& ai);
QString modelSelection(const AIProcessingConfig& ai);
// Each changes its own override only; the other one stays as it was.
void chooseProvider(AIProcessingConfig& ai, const QString& choice);
void chooseModel(AIProcessingConfig& ai, const QString& choice);

} // namespace AIChatSettingsModel
