/*
 * Turns notes into HTML one line at a time, so a marker pair never spans a line break. Each line
 * is cut at its links, the pieces are escaped, and the code, strong and emphasis patterns then run
 * over the assembled result.
 */
#include "TaskIntegration/Panel/TaskNotesMarkdown.h"

#include "TaskIntegration/TaskDetailSupport.h"

#include <QRegularExpression>
#include <QUrl>

static QString inlineSpans(const QString& text) {
    // Work on escaped text; the markers (*, `, [, ], (, )) are not touched by escaping.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]\n]+)\]\(([^)\s]+)\))"));
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    static const QRegularExpression strong(QStringLiteral(R"(\*\*([^*\n]+)\*\*)"));
    // The lookarounds leave an asterisk inside a word or beside another asterisk alone: 2*3*4
    // stays as typed.
    static const QRegularExpression emphasis(QStringLiteral(R"((?<![*\w])\*([^*\n]+)\*(?![*\w]))"));
    QString out;
    qsizetype last = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString before = text.mid(last, m.capturedStart() - last).toHtmlEscaped();
        out += before;
        const QUrl url(m.captured(2));
        const QString label = m.captured(1).toHtmlEscaped();
        if (url.isValid() && TaskLinks::isOpenable(url))
            out += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), label);
        else
            out += label;
        last = m.capturedEnd();
    }
    out += text.mid(last).toHtmlEscaped();
    out.replace(code, QStringLiteral("<code>\\1</code>"));
    out.replace(strong, QStringLiteral("<b>\\1</b>"));
    // Runs after strong, so ***x*** first gives up its inner pairs to bold and the single
    // asterisks left over then match as italic.
    out.replace(emphasis, QStringLiteral("<i>\\1</i>"));
    return out;
}

QString renderNotesMarkdown(const QString& notes) {
    QStringList lines;
    for (const QString& line : notes.split(QLatin1Char('\n'))) lines << inlineSpans(line);
    return lines.join(QStringLiteral("<br>"));
}
