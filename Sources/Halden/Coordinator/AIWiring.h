#pragma once

#include "AITextProcessing/AIProviderSlots.h"
#include "CommandPalette/PaletteServices.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/OutputMode.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

// Which configured provider entry each AI feature uses, and the built-in actions every configuration carries.
namespace AIWiring {

// Whether any entry is switched on: without one no AI action can run, so none takes its shortcut.
bool hasActiveProvider(const AIProcessingConfig& config);

// The active entry named by `defaultProviderId`, or the first active entry when none is named.
// A named entry that is inactive or missing gives nothing (no other entry is taken in its place).
std::optional<AIProviderEntry> defaultAIProviderEntry(const AIProcessingConfig& config);

// The entry of the palette's AI chat: the active chat override, else the active default, else the first active
// entry; nothing when the AI section or its palette chat is off.
std::optional<AIProviderEntry> paletteChatEntry(const AIProcessingConfig& config);

// The entry for one action: its active override when there is one, else `fallback`.
std::optional<AIProviderEntry> entryForAction(const AIProcessingConfig& config, const CustomAIAction& action,
                                              const std::optional<AIProviderEntry>& fallback);

// Installs the AI text actions' providers from `config`: the default entry's client (nothing without an active
// default entry), a resolver for actions and a factory by provider id. The closures read the section afresh
// through `freshSection` at each call, so only entries active then are used; they answer nothing once `owner`
// is gone.
void configureAIProvider(AIProviderSlots& target, const AIProcessingConfig& config, QPointer<QObject> owner,
                         std::function<AIProcessingConfig()> freshSection);

// The palette's AI chat for `config`: the chat entry (see paletteChatEntry) with the chat model override or the
// entry's default model and the chat system prompt, fixed now; nothing when there is no entry or its endpoint is
// not a URL. Each turn makes the provider afresh; one that cannot be made answers "Invalid response from AI
// provider.".
PaletteChatFunction paletteChat(const AIProcessingConfig& config);

// A built-in action template as the editable action it is seeded as.
struct BuiltInTemplate {
    QString id;
    QString displayName;
    QString actionDescription;
    QString systemPrompt;
    OutputMode outputMode = OutputMode::replaceClipboard;
    quint16 keyCode = 0;
    ModifierSet modifiers;
};
CustomAIAction seededAction(const BuiltInTemplate& builtIn);
// The built-in AI actions every configuration carries, in catalogue order.
QList<BuiltInTemplate> builtInTemplates();

// `actions` with every catalogue action whose id it lacks put at the front, in catalogue order;
// nothing when none was missing.
std::optional<QList<CustomAIAction>> withMissingBuiltIns(const QList<CustomAIAction>& actions,
                                                         const QList<BuiltInTemplate>& catalogue);

} // namespace AIWiring
