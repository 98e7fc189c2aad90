#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the AI text actions send besides the provider's own envelope: the enriched system prompt, the
// instruction block of the user content and the blocks asking for an explained answer or several versions.
namespace PromptAssembly {

struct Context {
    QList<UserConstant> userConstants;
    QStringList enabledBuiltInConstants;
    QString globalStyleRules;
};

// The prompt, then a <context> block of the chosen user constants and the enabled built-in constants, then the
// style rules (when wanted and not blank), separated by blank lines.
QString enrichedSystemPrompt(const QString& prompt, const std::optional<QStringList>& constantIds,
                             bool includeStyleRules, const Context& context);
// "<instructions>\n" + instructions + "\n</instructions>\n" + input.
QString withInstructions(const QString& instructions, const QString& input);
QString outputFormatBlock();       // explained preview (553 characters)
QString versionsBlock(int count);  // several versions

} // namespace PromptAssembly
