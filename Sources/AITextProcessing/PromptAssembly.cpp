/*
 * Builds the prompt texts for AI actions by plain string assembly, with no state of its own. The
 * enriched prompt is gathered as a list of parts and joined at the end, so a part that is left out
 * leaves no stray blank lines. The other functions return blocks to combine with a prompt or
 * input.
 */
#include "AITextProcessing/PromptAssembly.h"

namespace PromptAssembly {

QString enrichedSystemPrompt(const QString& prompt, const std::optional<QStringList>& constantIds,
                             bool includeStyleRules, const Context& context) {
    QStringList parts{prompt};
    QStringList lines;
    // No id list means every user constant, whereas an empty list means none of them.
    for (const UserConstant& c : context.userConstants)
        if (!constantIds || constantIds->contains(c.id)) lines.append(c.key + QStringLiteral(": ") + c.value);
    for (const QString& raw : context.enabledBuiltInConstants) {
        const auto key = Json::fromRawValue<BuiltInConstantKey>(raw);
        // A stored name that matches no known key is skipped, and the value is resolved at each
        // call.
        if (key) lines.append(label(*key) + QStringLiteral(": ") + resolvedValue(*key));
    }
    // With no lines the whole block is omitted, so the model sees no empty context tags.
    if (!lines.isEmpty())
        parts.append(QStringLiteral("<context>\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n</context>"));
    if (includeStyleRules) {
        const QString rules = context.globalStyleRules.trimmed();
        if (!rules.isEmpty()) parts.append(rules);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString withInstructions(const QString& instructions, const QString& input) {
    return QStringLiteral("<instructions>\n") + instructions + QStringLiteral("\n</instructions>\n") + input;
}

// Begins with a blank line, so it can be appended directly to a prompt.
QString outputFormatBlock() {
    return QStringLiteral("\n\n<output_format>\n") +
           QString::fromUtf8("Respond with ONLY a single JSON object and nothing else \u2014 no markdown, no code fences, "
                             "no commentary before or after. Use exactly this shape:\n") +
           QStringLiteral("{\"explanation\": \"<one or two short sentences describing what the result is or does>\", "
                          "\"result\": \"<the final output the user asked for, with no extra commentary>\"}\n"
                          "The \"result\" value is copied and used verbatim, so it must contain only the final output "
                          "(for example just the shell command, or just the rewritten text). Put any description, "
                          "caveats, or context in \"explanation\".\n</output_format>");
}

QString versionsBlock(int count) {
    return QStringLiteral("\n\nGenerate exactly %1 distinct versions of your response. Separate each version with the "
                          "marker ---VERSION--- on its own line. Do not number the versions or add labels. Start "
                          "directly with version 1.")
        .arg(count);
}

} // namespace PromptAssembly
