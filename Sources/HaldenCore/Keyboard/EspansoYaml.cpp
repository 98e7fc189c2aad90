/*
 * Picks single lines of YAML apart into value, comment and scalar without a full parser. One
 * quote-tracking walk, forEachUnquoted, serves both the list of unquoted offsets and the search
 * for a comment; scalar calls splitComment to cut off, or to check, what follows a value. The walk
 * goes by user-perceived characters, so a quote that carries a combining mark does not open or
 * close a quoted scalar. jsonLiteral writes the double-quoted form and decodeJsonString reads it
 * back for scalar.
 */
#include "HaldenCore/Keyboard/EspansoYaml.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace EspansoYaml {

namespace {

// Beyond ASCII every space separator counts, for example the no-break space. A carriage return
// does not, so trimmed keeps it.
bool isBlank(QChar c) {
    if (c.unicode() < 0x80) return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}

// Whether a character joins the one before it into one user-perceived character (marks, joiners, variation
// selectors). Without such characters every UTF-16 unit can be taken on its own: the characters the reader looks
// for are ASCII and never part of a surrogate pair.
bool extendsPrevious(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x300) return false; // below the first combining mark
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing || u == 0x200D || u == 0x200C || (u >= 0xFE00 && u <= 0xFE0F);
}

// The start offsets of the user-perceived characters of `text`.
QList<qsizetype> characterStarts(const QString& text) {
    QList<qsizetype> starts;
    starts.reserve(text.size());
    // `a#b` takes this short way and gives 0, 1, 2. An `e` followed by U+0301 and `x` needs the
    // finder and gives 0, 2, as the mark belongs to the `e`.
    if (std::none_of(text.begin(), text.end(), extendsPrevious)) {
        for (qsizetype i = 0; i < text.size(); ++i) starts.append(i);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    // The finder also reports the end of the text as a boundary; the size test keeps it out of the
    // list, and -1 ends the loop when no boundary is left.
    while (position >= 0 && position < text.size()) {
        starts.append(position);
        position = finder.toNextBoundary();
    }
    return starts;
}

// A JSON string literal (quotes included) decoded; none when it is not valid JSON.
std::optional<QString> decodeJsonString(QStringView literal) {
    // The size test rejects a lone `"`, which would otherwise pass as both the opening and the
    // closing quote.
    if (literal.size() < 2 || literal.front() != u'"' || literal.back() != u'"') return std::nullopt;
    const QStringView inner = literal.mid(1, literal.size() - 2);
    // A bare quote inside is not looked for: scalar passes the literal only up to the first
    // unescaped quote. Raw control characters, a tab included, are refused because JSON requires
    // them escaped.
    if (!inner.contains(u'\\')) { // nothing to unescape
        if (std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.unicode() < 0x20; })) return std::nullopt;
        return inner.toString();
    }
    QString out;
    out.reserve(literal.size());
    auto hex4 = [&](qsizetype at) -> int {
        if (at + 4 > literal.size() - 1) return -1;
        bool ok = false;
        const int value = literal.mid(at, 4).toInt(&ok, 16);
        return ok ? value : -1;
    };
    for (qsizetype i = 1; i < literal.size() - 1; ++i) {
        const QChar c = literal[i];
        if (c.unicode() < 0x20) return std::nullopt;
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the escape letter; a backslash right before the closing quote has nothing to
        // escape and makes the literal invalid.
        if (++i >= literal.size() - 1) return std::nullopt;
        switch (literal[i].unicode()) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'u': {
            const int value = hex4(i + 1);
            if (value < 0) return std::nullopt;
            // Each escape adds one UTF-16 unit, so a character written as two escapes forms its
            // surrogate pair in the output. The index then skips the four digits.
            out += QChar(char16_t(value));
            i += 4;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// The character at `index` when it is a single UTF-16 unit; a sentinel for longer characters, which are never
// one of the ASCII characters the reader looks for.
QChar characterAt(const QString& text, const QList<qsizetype>& starts, qsizetype index) {
    const qsizetype end = index + 1 < starts.size() ? starts[index + 1] : text.size();
    return end - starts[index] == 1 ? text[starts[index]] : QChar(0xFFFF);
}

} // namespace

// Text ending in a line feed yields an empty last line, and empty text yields one empty line;
// callers that count lines or append to the list must allow for that.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

int indent(const QString& line) {
    int n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' ')) ++n;
    return n;
}

QString trimmed(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && isBlank(text[a])) ++a;
    while (b > a && isBlank(text[b - 1])) --b;
    return text.mid(a, b - a);
}

bool isBlankOrComment(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return true;
    if (line[i] == u'#') return true;
    // Trailing blanks only: blank.
    return false;
}

// The blank after the dash matters: `-5` and `---` are not items.
bool isItemStart(const QString& line) {
    const QStringView rest = QStringView(line).mid(indent(line));
    return rest == u"-" || rest.startsWith(u"- ");
}

namespace {

// Calls `visit` with the offset of each character outside quoted scalars, in order, until it returns false.
template <class Visit> void forEachUnquoted(const QString& piece, Visit visit) {
    const QList<qsizetype> starts = characterStarts(piece);
    qsizetype i = 0;
    while (i < starts.size() && (piece[starts[i]] == QLatin1Char(' ') || piece[starts[i]] == QLatin1Char('\t'))) ++i;
    // Only in a list that opens with `[` can a quote start later than the value's first character.
    // Elsewhere the apostrophe in `it's` is plain text.
    const bool flowList = i < starts.size() && piece[starts[i]] == QLatin1Char('[');
    bool atTokenStart = true;
    QChar quote;
    bool escaped = false;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        const QChar c = characterAt(piece, starts, k);
        if (!quote.isNull()) {
            if (quote == u'"') {
                // A backslash hides the next character from the test for the closing quote, so
                // `\"` does not end the scalar. In single quotes a backslash is ordinary text, and
                // only a doubled quote is skipped as content.
                if (escaped) escaped = false;
                else if (c == u'\\') escaped = true;
                else if (c == u'"') quote = QChar();
            } else if (c == u'\'') {
                if (k + 1 < starts.size() && characterAt(piece, starts, k + 1) == u'\'') ++k;
                else quote = QChar();
            }
            // After the closing quote a further quote is plain text until the next `[` or `,` of a
            // flow list.
            if (quote.isNull()) atTokenStart = false;
            continue;
        }
        if (atTokenStart && (c == u'"' || c == u'\'')) {
            quote = c;
            continue;
        }
        if (!visit(starts[k])) return;
        // Blanks leave the token start as it was, so the quote in `[a, "b"]` still opens after the
        // space, as does one after the blanks that follow a key's colon.
        if (flowList && (c == u'[' || c == u',')) atTokenStart = true;
        else if (atTokenStart && (c == u' ' || c == u'\t')) atTokenStart = true;
        else atTokenStart = false;
    }
}

} // namespace

QList<qsizetype> unquotedIndices(const QString& piece) {
    QList<qsizetype> result;
    forEachUnquoted(piece, [&](qsizetype position) {
        result.append(position);
        return true;
    });
    return result;
}

Split splitComment(const QString& piece) {
    if (!piece.contains(u'#')) return {trimmed(piece), std::nullopt};
    qsizetype comment = -1;
    // `a #b` splits into `a` and `#b`, while `a#b` stays whole because no blank precedes the `#`.
    // A `#` with a combining mark after it is a different character to the reader and does not
    // count. Returning false stops the walk at the first comment.
    forEachUnquoted(piece, [&](qsizetype position) {
        if (piece[position] != u'#') return true;
        if (position + 1 < piece.size() && piece[position + 1].category() == QChar::Mark_NonSpacing) return true;
        if (position == 0 || piece[position - 1] == u' ' || piece[position - 1] == u'\t') {
            comment = position;
            return false;
        }
        return true;
    });
    if (comment < 0) return {trimmed(piece), std::nullopt};
    return {trimmed(piece.left(comment)), piece.mid(comment)};
}

std::optional<QString> scalar(const QString& text) {
    const QString t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    const QChar first = t[0];
    if (first == QLatin1Char('"')) {
        bool escaped = false;
        qsizetype close = -1;
        // Finds the first quote not hidden by a backslash. In `"a\"b" # c` that is index 5, and
        // the value is `a"b`.
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (escaped) escaped = false;
            else if (t[i] == QLatin1Char('\\')) escaped = true;
            else if (t[i] == QLatin1Char('"')) {
                close = i;
                break;
            }
        }
        // Only blanks and a comment may follow the closing quote; `"a" b` gives none.
        if (close < 0 || !splitComment(t.mid(close + 1)).value.isEmpty()) return std::nullopt;
        return decodeJsonString(QStringView(t).left(close + 1));
    }
    if (first == QLatin1Char('\'')) {
        QString value;
        // A doubled quote stands for one, so `'it''s'` gives `it's`. The value `''` gives an empty
        // string, which differs from the none of a missing value; running out of text without a
        // closing quote also gives none.
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('\'')) {
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    ++i;
                    continue;
                }
                if (!splitComment(t.mid(i + 1)).value.isEmpty()) return std::nullopt;
                return value;
            }
            value += t[i];
        }
        return std::nullopt;
    }
    // These characters open a block, a collection, an anchor, an alias, a tag or a comment, or
    // cannot begin a plain scalar, so the rest of the line is not the value itself.
    if (QStringLiteral("|>[]{}&*!%@#`").contains(first)) return std::nullopt;
    return splitComment(t).value;
}

QString jsonLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace EspansoYaml
