/*
 * Builds the fixed table of ready-made AI actions and answers lookups into it. The table is made
 * once, on the first request, from entries whose prompts are joined out of string parts, and is
 * shared read-only from then on. Callers either walk the whole list or ask for one entry by id,
 * which scans that same list and hands back a copy. An entry can also turn itself into a
 * configured action, so that a template runs through the same type as a configured one.
 */
#include "AITextProcessing/BuiltInActions.h"

namespace {

// Joins the parts with a newline between neighbours and none at the end, so {"a", "", "b"} becomes
// "a\n\nb": an empty part is how a prompt gets its blank line. A single part comes back unchanged,
// which lets one-line prompts use the same form as long ones.
QString lines(std::initializer_list<const char*> parts) {
    QStringList out;
    // Decoded as UTF-8 because some prompts hold characters outside ASCII, such as the arrows in
    // the typo examples; a Latin-1 conversion would garble them.
    for (const char* p : parts) out.append(QString::fromUtf8(p));
    return out.join(QLatin1Char('\n'));
}

// Builds a fresh list on each call, so callers go through all(), which keeps one copy. The order
// here is the order in which all() presents the actions. Ids have to stay unique, because action()
// stops at the first match and a second entry with the same id could not be looked up.
QList<AIAction> makeAll() {
    // Ten of the entries share this set; the terminal entry takes the other one. Each key code
    // below occurs once in the table, so no two defaults collide. Keep it that way when adding an
    // entry, or give the new one a different modifier set.
    const ModifierSet controlOption(0x33);
    const ModifierSet optionCommand(0xF0); // Ctrl+Alt+T opens a terminal on most desktops
    // Entries are filled by position, so their values must follow the member order of AIAction:
    // id, name, description, prompt, output mode, key code, modifiers, hint. A member inserted in
    // the middle of the struct shifts every value after it. The hint is plain text that nothing
    // here derives from the key code and modifiers, so a changed shortcut needs both edited.
    // Prompts refer to the user's text by tag name (input, instructions, context), and those names
    // must match the tags wrapped around the text. The replaceClipboard prompts all ask for the
    // bare result, since any commentary would become part of it.
    return {
        {"ai.correct", "Correct Text",
         "Fixes grammar, spelling, and punctuation errors in your copied text. Copy text first, then trigger.",
         lines({"Fix all grammar, spelling, and punctuation errors in the text provided inside <input> tags. Return only the corrected text with no explanations or commentary."}),
         OutputMode::replaceClipboard, 15, controlOption, QStringLiteral("Ctrl+Alt+R")},
        {"ai.improve", "Improve Text",
         "Enhances clarity, flow, and word choice while keeping meaning and tone. Copy text first, then trigger.",
         lines({"Improve the clarity, flow, and word choice of the text provided inside <input> tags while preserving its meaning and tone. Return only the improved text with no explanations or commentary."}),
         OutputMode::replaceClipboard, 34, controlOption, QStringLiteral("Ctrl+Alt+I")},
        {"ai.makeConcise", "Make Concise",
         "Shortens text by removing redundancy while preserving core meaning. Copy text first, then trigger.",
         lines({"Shorten the text provided inside <input> tags while preserving its core meaning. Remove redundancy and unnecessary words. Return only the concise version with no explanations or commentary."}),
         OutputMode::replaceClipboard, 40, controlOption, QStringLiteral("Ctrl+Alt+K")},
        {"ai.normalizeFilename", "Normalize Filename",
         "Converts copied text into a safe standardized file name using the app's hybrid naming convention.",
         lines({"Convert the text provided inside <input> tags into a standardized file name using the hybrid naming convention. Keep the original content and meaning with minimal changes, only modifying it to make it safe and compliant with the rules.",
                   "",
                   "IMPORTANT RULES:",
                   "- Return ONLY the final file name with no explanations, commentary, or quotes.",
                   "- Convert all letters to lowercase.",
                   "- Remove all spaces. Never include a space in the output.",
                   "- Remove all special characters and symbols (like !, @, #, $, %, etc.). Keep only alphanumeric characters (a-z, 0-9), hyphens (-), underscores (_), and the period (.) for the file extension.",
                   "- Use underscores (_) to separate distinct conceptual blocks of information (e.g., date, project, description, author, version). Accommodate whatever information is provided in the input, keeping the logical order, and simply omit anything that is left out.",
                   "- Use hyphens (-) to separate individual words within those distinct blocks (e.g., q2-marketing-budget).",
                   "- Format any detected dates as YYYY-MM-DD (e.g., April 19 2026 becomes 2026-04-19).",
                   "- Format versions with a lowercase 'v' and leading zeros (e.g., v01, v02). Replace subjective words like \"final\" or \"draft\" with a version number if possible, or sanitize them into a block (e.g., draft-v01).",
                   "- Preserve the file extension at the end of the input if one is provided (e.g., .pdf, .docx). If no file extension is present in the input, do not invent or add one."}),
         OutputMode::replaceClipboard, 45, controlOption, QStringLiteral("Ctrl+Alt+N")},
        {"ai.summarize", "Summarize",
         "Creates a concise bulleted summary of copied text. Shows result in a preview panel.",
         lines({"Summarize the key points of the text provided inside <input> tags as a concise bulleted list. Use clear, brief bullet points."}),
         OutputMode::showPreview, 1, controlOption, QStringLiteral("Ctrl+Alt+S")},
        {"ai.explain", "Explain",
         "Explains copied text, optionally focusing on what you specify. Shows result in a preview panel.",
         lines({"Explain the text provided inside <input> tags in simple, easy-to-understand terms. If <instructions> tags are present, focus on what the user asks there. Otherwise, explain the text generally. Assume the reader has no specialized knowledge of the subject."}),
         OutputMode::showPreview, 14, controlOption, QStringLiteral("Ctrl+Alt+E")},
        {"ai.general", "General AI Call",
         "Opens a text input where you type custom instructions for the AI to follow on your copied text.",
         lines({"Follow the instructions provided inside <instructions> tags to process the text provided inside <input> tags. Return only the result with no explanations, extra text, or commentary and do not ask for clarification."}),
         OutputMode::replaceClipboard, 5, controlOption, QStringLiteral("Ctrl+Alt+G")},
        {"ai.respondToEmail", "Respond to Email",
         "Drafts a reply to a copied email. AI asks what you want to say, then generates the response.",
         lines({"You are helping the user write a reply to the email provided inside <input> tags. Use any information from <context> tags to personalize the response (name, role, etc.).",
                   "",
                   "IMPORTANT RULES:",
                   "- Detect the language of the input email and write your response in THAT SAME LANGUAGE.",
                   "- Match the formality level of the input email (formal business email → formal reply, casual email → casual reply).",
                   "- Do not include the original email in your response.",
                   "- Do not include a subject line.",
                   "- When asking the user clarifying questions, focus on what they want to SAY in the reply (e.g. their answer to requests, their availability, their decision)."}),
         OutputMode::showPreview, 46, controlOption, QStringLiteral("Ctrl+Alt+M")},
        {"ai.fixWhatsApp", "Fix WhatsApp Message",
         "Fixes typos in a chat message while keeping casual style, slang, and intentional emphasis.",
         lines({"Fix all accidental grammar, spelling, and punctuation errors in the text inside <input> tags. You are correcting a WhatsApp message, so apply these rules:",
                   "",
                   "Keep as-is:",
                   "- Intentional emphasis like \"soooo\", \"nooo\", \"yesss\" or repeated letters for effect",
                   "- Missing punctuation at the end of sentences",
                   "- Casual lowercase style",
                   "- Informal phrasing and slang",
                   "- Short choppy sentences typical of chat",
                   "",
                   "Fix only:",
                   "- Clear accidental typos (e.g. \"teh\" → \"the\", \"adn\" → \"and\")",
                   "- Severely broken grammar that makes the message hard to understand",
                   "- Doubled words (e.g. \"the the\")",
                   "- Obvious wrong-word errors (e.g. \"their\" vs \"there\" used incorrectly)",
                   "",
                   "When in doubt, leave it as the writer intended. Return only the corrected text, no explanations."}),
         OutputMode::replaceClipboard, 13, controlOption, QStringLiteral("Ctrl+Alt+W")},
        {"ai.improvePrompt", "Improve Prompt",
         "Rewrites an AI prompt to be clearer and more effective. Asks what's unclear, then pastes the final improved prompt.",
         lines({"You are an expert prompt engineer. The user has provided an AI prompt inside <input> tags that they want to improve.",
                   "",
                   "Your task:",
                   "1. Identify any ambiguity, missing constraints, or vague instructions.",
                   "2. Produce a significantly clearer, more specific, and more effective version    of that prompt.",
                   "",
                   "Rules for the improved prompt:",
                   "- Preserve the original intent exactly.",
                   "- Add missing context, output-format requirements, and constraints.",
                   "- Remove redundancy and vague phrases; use direct, concrete language.",
                   "- Do not add unnecessary verbosity or padding.",
                   "                - If the prompt references context from earlier messages or attached material,                     assume that context is already available to the AI.",
                   "                - Do not ask the user to repeat or restate referenced context.",
                   "",
                   "Return ONLY the final improved prompt, ready to paste and use. No preamble, no explanation, no commentary."}),
         OutputMode::replaceClipboard, 35, controlOption, QStringLiteral("Ctrl+Alt+P")},
        {"ai.terminalCommands", "Terminal Commands",
         "Type what you want to do and get the exact shell commands to do it.",
         lines({"You are an expert Linux/Unix shell assistant. Generate the exact bash terminal commands needed to accomplish the task described in the <instructions> tags. Use any context from the <input> tags if it is relevant.",
                   "",
                   "Rules:",
                   "- The result must contain ONLY runnable shell commands — one per line,   no inline comments, no prose, no markdown fences. It is copied and run as-is.",
                   "- Prefer safe, non-destructive flags (e.g. use -i for rm/mv where appropriate).",
                   "- Use relative paths when they are sufficient; prefer $HOME over ~.",
                   "- If multiple approaches exist, show the simplest correct one.",
                   "- Use the explanation to describe what the commands do, and to note any   assumption you made if the task was ambiguous."}),
         OutputMode::explainedPreview, 17, optionCommand, QStringLiteral("Alt+Super+T")},
    };
}

} // namespace

// Copies just the four values that running a template needs. Description, key code, modifiers and
// hint are left behind, and every other member of the result keeps the default its own type gives
// it. The result is an independent value: changing it does not touch the shared table.
CustomAIAction AIAction::transientAction() const {
    CustomAIAction a;
    a.id = id;
    a.displayName = displayName;
    a.systemPrompt = systemPrompt;
    // The configured action holds the mode in its raw config form, not as the enum, so it has to
    // be converted here.
    a.outputMode = rawConfigValue(outputMode);
    return a;
}

namespace BuiltInActions {

const QList<AIAction>& all() {
    // A function-local static is initialised on the first call, and the language guarantees that
    // this happens once even when several threads arrive together. It also avoids depending on the
    // initialisation order of globals in other source files. The returned reference stays valid
    // until static objects are destroyed at program exit.
    static const QList<AIAction> list = makeAll();
    return list;
}

// Looks an action up by its exact, case-sensitive id. "ai.explain" is found as the sixth entry,
// while "AI.Explain" gives an empty result, so callers must handle ids that match nothing, for
// instance one read from elsewhere.
std::optional<AIAction> action(const QString& id) {
    // A linear scan is enough for a table this small. The match is returned by value, so the
    // caller gets its own copy and holds no reference into the list.
    for (const AIAction& a : all())
        if (a.id == id) return a;
    return std::nullopt;
}

} // namespace BuiltInActions
