#include "VoiceTranscription/VocabularyCorrector.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

bool isLetterOrNumber(char32_t c) { return QChar::isLetterOrNumber(c); }

} // namespace

namespace VocabularyCorrector {

QString replaceWholeWord(const QString& word, const QString& replacement, const QString& text) {
    if (word.isEmpty()) return text;
    // Compiling a pattern costs far more than this search (500 entries: 27 ms of 32), and a case-insensitive
    // match needs the word case-insensitively in the text, so most forms are done here.
    if (!text.contains(word, Qt::CaseInsensitive)) return text;
    const QList<uint> codePoints = word.toUcs4();
    QString pattern = QRegularExpression::escape(word);
    if (isLetterOrNumber(codePoints.first())) pattern.prepend(QStringLiteral("\\b"));
    if (isLetterOrNumber(codePoints.last())) pattern.append(QStringLiteral("\\b"));
    // Unicode properties make \b and case folding follow Unicode: without them "strasse" matches inside
    // "Großstrasse", since ß would not count as a word character.
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid()) return text;
    // Built by hand so the replacement stays literal (no back-references, whatever it holds).
    QString result;
    qsizetype copied = 0;
    bool matched = false;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        matched = true;
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    if (!matched) return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString apply(const QString& text, const QList<VocabularyEntry>& vocabulary) {
    if (text.isEmpty()) return text;
    QString current = text;
    for (const VocabularyEntry& entry : vocabulary) {
        const QString term = entry.term.trimmed();
        if (!entry.enabled || term.isEmpty()) continue;
        QList<std::pair<QString, qsizetype>> forms;
        for (const QString& form : entry.spokenForms + QStringList{term}) {
            const QString trimmed = form.trimmed();
            if (!trimmed.isEmpty()) forms.append({trimmed, graphemeCount(trimmed)});
        }
        std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& form : forms) current = replaceWholeWord(form.first, term, current);
    }
    return current;
}

} // namespace VocabularyCorrector
