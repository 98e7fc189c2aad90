/*
 * Keeps a list of terms with their sounds-like forms, stores it as JSON and rewrites text with it.
 * The constructor loads the file once; after that add() and remove() change the list in memory,
 * save it and put the old list back when saving fails, so memory does not run ahead of the file.
 * apply() is static and works on the list it is given.
 */
#include "ondel/Vocabulary.h"

#include "ondel/EngineFiles.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ondel {

namespace {

// Counts characters as a reader sees them: an "e" with a combining accent is two code points but
// counts as 1.
qsizetype graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Each match of `word` as a whole word, without regard to letter case, becomes `replacement`, taken literally.
// A word boundary is asked for only next to a letter or digit at the word's ends ("dr." needs none after it).
QString replaceWholeWord(const QString& word, const QString& replacement, const QString& text) {
    if (word.isEmpty()) return text;
    // Code points rather than UTF-16 units, so a letter outside the basic plane is tested whole
    // and not as half a surrogate pair. The list is not empty, as an empty word has returned
    // above.
    const QList<uint> codePoints = word.toUcs4();
    // Escaping makes a term such as "c++" match its own characters instead of acting as a pattern.
    QString pattern = QRegularExpression::escape(word);
    if (QChar::isLetterOrNumber(codePoints.first())) pattern.prepend(QStringLiteral("\\b"));
    if (QChar::isLetterOrNumber(codePoints.last())) pattern.append(QStringLiteral("\\b"));
    // Unicode properties make \b and case folding follow Unicode ("ß" is a word character).
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid()) return text;
    // The result is pieced together by hand because QString::replace() would read "\1" in a
    // replacement as a capture group. `copied` marks the end of the last match, so the text
    // between matches is carried over unchanged.
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    if (!matches.hasNext()) return text;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

// Some ten thousand terms of a hundred bytes each are a megabyte.
constexpr qint64 maxVocabularyFileBytes = 16 * 1024 * 1024;

// One entry without a string term, or with "sounds_like" present but not a list, rejects the whole
// file. A missing "sounds_like" is accepted and loads as no forms.
bool isTermList(const QJsonObject& stored) {
    const QJsonValue entries = stored.value(QStringLiteral("entries"));
    if (!entries.isArray()) return false;
    const QJsonArray list = entries.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& entry) {
        const QJsonValue forms = entry.toObject().value(QStringLiteral("sounds_like"));
        return entry.toObject().value(QStringLiteral("term")).isString() && (forms.isArray() || forms.isUndefined());
    });
}

} // namespace

Vocabulary::Vocabulary(QString file) : m_file(std::move(file)) {
    // The result has two levels. An empty outer one blocks later saves; an empty inner one gives
    // an empty vocabulary that can still be saved.
    const auto stored = EngineFiles::loadJsonObject(m_file, maxVocabularyFileBytes, isTermList);
    m_writeBlocked = !stored;
    if (!stored || !*stored) return;
    for (const QJsonValue& entry : (*stored)->value(QStringLiteral("entries")).toArray()) {
        const QJsonObject object = entry.toObject();
        const QString term = object.value(QStringLiteral("term")).toString();
        // A blank term is dropped on loading, and so are forms that are not strings.
        if (term.trimmed().isEmpty()) continue;
        QStringList soundsLike;
        for (const QJsonValue& form : object.value(QStringLiteral("sounds_like")).toArray())
            if (form.isString()) soundsLike.append(form.toString());
        m_terms.append({term, soundsLike});
    }
}

QJsonArray Vocabulary::entries() const {
    QJsonArray list;
    for (const VocabularyTerm& t : m_terms)
        list.append(QJsonObject{{QStringLiteral("term"), t.term},
                                {QStringLiteral("sounds_like"), QJsonArray::fromStringList(t.soundsLike)}});
    return list;
}

bool Vocabulary::add(const VocabularyTerm& term) {
    const QList<VocabularyTerm> before = m_terms;
    // Terms are compared exactly, so "Ada" and "ada" are two entries. A replaced entry keeps its
    // place, which matters because apply() goes in list order.
    const auto same = std::find_if(m_terms.begin(), m_terms.end(), [&](const VocabularyTerm& t) { return t.term == term.term; });
    if (same != m_terms.end()) same->soundsLike = term.soundsLike;
    else m_terms.append(term);
    if (save()) return true;
    m_terms = before;
    return false;
}

bool Vocabulary::remove(const QString& term) {
    const QList<VocabularyTerm> before = m_terms;
    m_terms.removeIf([&](const VocabularyTerm& t) { return t.term == term; });
    // Removing a term that is not there succeeds without writing the file.
    if (m_terms.size() == before.size()) return true;
    if (save()) return true;
    m_terms = before;
    return false;
}

bool Vocabulary::save() {
    if (m_writeBlocked) return false; // the file that could not be read stays as it is
    return EngineFiles::writePrivateJson(m_file, QJsonObject{{QStringLiteral("entries"), entries()}});
}

QString Vocabulary::apply(const QString& text, const QList<VocabularyTerm>& terms) {
    if (text.isEmpty()) return text;
    QString current = text;
    // Each term works on the text left by the terms before it, so a later entry can change what an
    // earlier one put in.
    for (const VocabularyTerm& entry : terms) {
        const QString term = entry.term.trimmed();
        if (term.isEmpty()) continue;
        QList<std::pair<QString, qsizetype>> forms;
        // The term joins its own forms, which corrects its letter case: "github" becomes "GitHub".
        for (const QString& form : entry.soundsLike + QStringList{term}) {
            const QString trimmed = form.trimmed();
            if (!trimmed.isEmpty()) forms.append({trimmed, graphemes(trimmed)});
        }
        // With the forms "cube" and "cube netties" for "Kubernetes", taking the short one first
        // would leave "Kubernetes netties". The stable sort keeps the given order among forms of
        // equal length.
        std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& form : forms) current = replaceWholeWord(form.first, term, current);
    }
    return current;
}

} // namespace ondel
