/*
 * Makes display text out of engine keys, descriptions and values. The functions keep no state
 * between calls: `title` picks a piece of the key and hands it to `humanize`, and `display` hands
 * numbers to `number`. Character lengths are counted in grapheme clusters, so a letter with
 * combining marks is one character.
 */
#include "Halden/Settings/Voice/OndelSettingFormat.h"

#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// The length of the first user-perceived character of `text`.
qsizetype firstCharacterLength(const QString& text) {
    // The finder starts at position 0 and answers -1 when there is no further boundary, as for
    // empty text; the whole size is then the answer.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

} // namespace

QString OndelSettingFormat::humanize(const QString& text) {
    QString spaced = text;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('.'), QLatin1Char(' '));
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word == QLatin1String("ui")) {
            word = QStringLiteral("UI");
            continue;
        }
        const qsizetype first = firstCharacterLength(word);
        // Only the first character changes and the rest keeps its case: "fooBAR" becomes "FooBAR".
        word = word.left(first).toUpper() + word.mid(first);
    }
    return words.join(QLatin1Char(' '));
}

QString OndelSettingFormat::title(const QString& key) {
    if (!key.contains(QLatin1Char('.'))) return humanize(key);
    // At most two pieces: leading dots are passed over, the first dot after a non-empty piece cuts, the rest
    // (further dots included) is the second piece.
    qsizetype start = 0;
    while (start < key.size() && key[start] == QLatin1Char('.')) ++start;
    if (start == key.size()) return humanize(key);
    const qsizetype cut = key.indexOf(QLatin1Char('.'), start);
    if (cut < 0) return humanize(key.mid(start));
    // For ".meetings.retention" `start` is 1 and `cut` is 9, which leaves "retention". For
    // "meetings." nothing follows the cut, so the first piece is used and the title is "Meetings".
    const QString second = key.mid(cut + 1);
    return humanize(second.isEmpty() ? key.mid(start, cut - start) : second);
}

std::optional<QString> OndelSettingFormat::subtitle(const QString& about) {
    const QString trimmed = about.trimmed();
    const qsizetype stop = trimmed.indexOf(QLatin1String(". "));
    QString sentence = stop < 0 ? trimmed : trimmed.left(stop);
    // The final full stop is still present here, so it counts towards the 110.
    if (sentence.isEmpty() || characterCount(sentence) > 110) return std::nullopt;
    if (sentence.endsWith(QLatin1Char('.'))) sentence.chop(1);
    return sentence;
}

QString OndelSettingFormat::number(double value) {
    const QLocale locale;
    // Whole numbers are written as integers. The bound keeps the cast within the range of qint64;
    // larger, fractional and non-finite values take the line below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) return locale.toString(qint64(value));
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString OndelSettingFormat::display(const OndelSettingValue& value) {
    using K = OndelSettingValue::Kind;
    switch (value.kind) {
    case K::boolean: return value.flag ? QStringLiteral("On") : QStringLiteral("Off");
    case K::number: return number(value.number);
    case K::string: return value.text.isEmpty() ? QStringLiteral("None") : value.text;
    case K::other: return QStringLiteral("Not Editable Here");
    case K::null: return QStringLiteral("None");
    }
    return QStringLiteral("None");
}

const QSet<QString>& OndelSettingFormat::nullableChoiceKeys() {
    static const QSet<QString> keys{QStringLiteral("ui_language"), QStringLiteral("meetings.retention")};
    return keys;
}
