#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QString>
#include <QStringList>

#include <optional>

class ConfigManager;

// The AI Processing pane's logic: what its rows show and every write it makes. Each write copies the whole
// configuration, changes one field and assigns the copy back.
namespace AIProcessingPaneModel {

enum class Tab { setup, behavior, actions };
QString title(Tab tab); // "AI Setup", "Behavior", "Actions"
inline constexpr Tab allTabs[] = {Tab::setup, Tab::behavior, Tab::actions};

// The tab a new highlight target selects: Actions for "ai." targets, otherwise the current one.
Tab tabForHighlight(const QString& targetId, Tab current);

// The first `words` space-separated pieces and "…", or the text unchanged when it has no more pieces than that.
QString truncated(const QString& text, int words);
// The value of the "Global Style Rules" row: "None", or the first four words.
QString styleRulesValue(const QString& rules);

// "Show Preview", "Preview with Explanation", else "Paste / Replace Selection".
QString outputModeLabel(const QString& outputMode);
// The second line of an action row: the output mode, then "• Q&A" and "• <n> versions" where they apply.
QStringList actionRowDetails(const CustomAIAction& action);

// Replaces the action with the same id in place, or appends it.
void upsertCustomAction(ConfigManager& config, const CustomAIAction& action);
// Removes every action with the id, then its side file.
void deleteCustomAction(ConfigManager& config, const QString& id);
// Stores a recorded shortcut into the action with the id; nothing when the action is gone.
void setActionShortcut(ConfigManager& config, const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers);

bool isBuiltInConstantOn(const AIProcessingConfig& ai, BuiltInConstantKey key);
// On appends the raw value once; off removes every occurrence.
void setBuiltInConstant(ConfigManager& config, BuiltInConstantKey key, bool on);
// Appends an empty constant under a fresh upper-case UUID and returns that id.
QString addConstant(ConfigManager& config);
void removeConstant(ConfigManager& config, const QString& id);
void setConstantKey(ConfigManager& config, const QString& id, const QString& key);
void setConstantValue(ConfigManager& config, const QString& id, const QString& value);

// A fresh UUID in its standard upper-case text form.
QString newIdentifier();
// Under the actions while no provider is switched on: their shortcuts are not taken until one is. Empty otherwise.
QString shortcutsNote(const AIProcessingConfig& ai);

// A provider entry's name, or its kind's name when it has none.
QString providerName(const AIProviderEntry& entry);

} // namespace AIProcessingPaneModel
