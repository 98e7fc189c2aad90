/*
 * Wraps prompts and input in tags and cuts the result back out of a model's reply. extract relies
 * on envelope, which accepts a tag by its place in the line, so that tags mentioned in running
 * text are not mistaken for the real ones. A separate function counts characters as a reader sees
 * them.
 */
#include "AITextProcessing/AIOutput.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <optional>

namespace AIOutput {

namespace {

// A line feed that is not the second half of CR LF (that pair is one character, not a line break).
bool isLineFeedAt(const QString& text, qsizetype i) {
    return text.at(i) == QLatin1Char('\n') && !(i > 0 && text.at(i - 1) == QLatin1Char('\r'));
}

// True when the tag is the first thing on its line apart from whitespace: "  <output>" qualifies
// and "see <output>" does not. A CR LF does not stop the scan but counts as whitespace, so the
// scan continues into the line before.
bool onlySpaceBefore(const QString& text, qsizetype tagStart) {
    for (qsizetype i = tagStart - 1; i >= 0; --i) {
        if (isLineFeedAt(text, i)) return true;
        if (!text.at(i).isSpace()) return false;
    }
    return true;
}

bool onlySpaceAfter(const QString& text, qsizetype tagEnd) {
    for (qsizetype i = tagEnd; i < text.size(); ++i) {
        if (isLineFeedAt(text, i)) return true;
        if (!text.at(i).isSpace()) return false;
    }
    return true;
}

std::optional<QString> envelope(const QString& tag, const QString& text) {
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    QList<qsizetype> opens;
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + open.size())) opens.append(at);
    // Goes from the last opening tag backwards, so a final answer wins over an earlier draft.
    for (auto it = opens.crbegin(); it != opens.crend(); ++it) {
        if (!onlySpaceBefore(text, *it)) continue;
        const qsizetype contentStart = *it + open.size();
        // Without a qualifying closing tag the content runs to the end of the text, which keeps an
        // answer that was cut off.
        qsizetype contentEnd = text.size();
        for (qsizetype at = text.indexOf(close, contentStart); at >= 0; at = text.indexOf(close, at + close.size())) {
            // A closing tag with more text after it on the line is part of the content: "a
            // </output> b", then "</output>" on its own line, yields "a </output> b".
            if (onlySpaceAfter(text, at + close.size())) {
                contentEnd = at;
                break;
            }
        }
        return text.mid(contentStart, contentEnd - contentStart).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString responseFormatBlock() {
    return QStringLiteral("\n\n<response_format>\nThink silently. Put the final result, exactly as it should be used, "
                          "between <output> and </output>. Anything outside those tags is discarded.\n"
                          "</response_format>");
}

QString withResponseFormat(const QString& systemPrompt) { return systemPrompt + responseFormatBlock(); }

QString inputEnvelope(const QString& userContent) {
    return QStringLiteral("<input>\n") + userContent + QStringLiteral("\n</input>");
}

QString extract(const QString& reply) {
    if (auto content = envelope(QStringLiteral("output"), reply)) return *content;
    // Covers a model that repeats the input wrapper around its answer. The ending is required so
    // that a reply merely quoting the tag stays whole.
    if (reply.trimmed().endsWith(QStringLiteral("</input>")))
        if (auto content = envelope(QStringLiteral("input"), reply)) return *content;
    return reply;
}

qint64 userPerceivedLength(const QString& text) {
    // Below U+0300, where the combining marks begin, and without CR, each UTF-16 unit is one
    // character, so the slower boundary search can be skipped. Empty text also ends here, with 0.
    bool simple = true;
    for (qsizetype i = 0; i < text.size() && simple; ++i) {
        const char16_t c = text.at(i).unicode();
        simple = c < 0x300 && c != u'\r';
    }
    if (simple) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at position 0, so each further boundary closes one cluster: "e" followed
    // by U+0301 counts as 1.
    qint64 count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

} // namespace AIOutput
