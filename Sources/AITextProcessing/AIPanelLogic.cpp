/*
 * Works out where the AI panels sit and how their texts read, as plain functions of their
 * arguments. Sizes come from the available screen area, whose origin is added in so that screens
 * not starting at 0,0 work too. The question functions build prompt pieces that begin with a blank
 * line and can be appended directly.
 */
#include "AITextProcessing/AIPanelLogic.h"

#include <algorithm>

namespace AIPanelLogic {

namespace {
// Used for both the top edge and the height limit, so the two always round the same way.
int topOffset(const QRect& available) { return int(available.height() * 0.22); }
} // namespace

// 80 % of the screen would reach past its bottom from a top edge 22 % down: the panel ends at the bottom.
int maxPanelHeight(const QRect& available) {
    // For a height of 1000 the candidates are 800 and 1000 - 220 = 780, so 780 is the limit.
    return std::min(int(available.height() * 0.8), available.height() - topOffset(available));
}

// On a 1920 by 1000 area at 0,0, content 400 high gives x = 960 - 300 = 660, y = 220 and a height
// of 400; content 900 high is held to 780.
QRect panelFrame(const QRect& available, int contentHeight) {
    const int h = std::min(contentHeight, maxPanelHeight(available));
    const int x = available.x() + available.width() / 2 - panelWidth / 2;
    return {x, available.y() + topOffset(available), panelWidth, h};
}

// The height is taken as given, without the limit panelFrame applies. On the same 1920 by 1000
// area, content 200 high lands at x = 800, y = 400 - 100 = 300.
QRect warningFrame(const QRect& available, int contentHeight) {
    return {available.x() + (available.width() - warningWidth) / 2,
            available.y() + (available.height() - contentHeight) / 2 - 100, warningWidth, contentHeight};
}

// The locale affects only the number's digits and grouping, as in "12,000" for US English; the
// sentence stays English.
QString largeContentMessage(qsizetype characterCount, const QLocale& locale) {
    return locale.toString(qlonglong(characterCount)) +
           QStringLiteral(" characters selected. Processing may be slow or costly.");
}

std::optional<QString> submittedInstruction(const QString& text, bool allowsEmptyInput) {
    const QString trimmed = text.trimmed();
    // No value means the input is refused, while an empty string is an accepted empty instruction;
    // callers must keep the two apart.
    if (trimmed.isEmpty() && !allowsEmptyInput) return std::nullopt;
    return trimmed;
}

QString submittedAnswer(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("No preference") : trimmed;
}

QString questionCounter(int questionIndex, int totalQuestions) {
    // The index counts from zero: index 0 of 3 reads "Question 1 of 3".
    return QStringLiteral("Question %1 of %2").arg(questionIndex + 1).arg(totalQuestions);
}

QString questionInstruction() {
    const QStringList lines = {
        QStringLiteral("Before you perform the task above, determine what information you still need from the USER "
                       "to do it well. Based on your system instructions and the text inside <input> tags, ask the "
                       "user only for things YOU cannot infer yourself."),
        QString(),
        QStringLiteral("Formulate each question as a direct question to the user (e.g. \"Do you want to accept the "
                       "request?\" not \"Ask the user if they want to accept\")."),
        QString::fromUtf8("Do NOT ask about tone, language, or formatting \u2014 infer those from context."),
        QString(),
        QStringLiteral("Return ONLY a JSON array of question strings, no other text or markdown. Example: [\"What is "
                       "your answer to their request?\",\"Any specific points to mention?\"]"),
        QString(),
        QStringLiteral("If you have everything you need to proceed, return an empty array: []"),
        QStringLiteral("Maximum 4 questions."),
    };
    // The empty list entries turn into blank lines when joined.
    return QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString requirementsBlock(const Answers& answers) {
    // Returning nothing here keeps the heading out of the prompt when no question was answered.
    // Otherwise each pair becomes one line, with the answer after the arrow.
    if (answers.isEmpty()) return {};
    QStringList lines;
    for (const auto& [question, answer] : answers)
        lines.append(QStringLiteral("- ") + question + QString::fromUtf8(" \u2192 ") + answer);
    return QStringLiteral("\n\nUser requirements (you MUST follow all of these):\n") + lines.join(QLatin1Char('\n'));
}

} // namespace AIPanelLogic
