#include "HaldenCore/Keyboard/EspansoYaml.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

namespace EspansoYaml {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// The start offsets of the user-perceived characters of `text`.
QList<qsizetype> characterStarts(const QString& text) {
    QList<qsizetype> starts;
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) { // every unit is a character (CR LF never occurs inside one line)
        starts.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) starts.append(i);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    while (position < text.size()) {
        starts.append(position);
        finder.setPosition(int(position));
        position = finder.toNextBoundary();
        if (position < 0) break;
    }
    return starts;
}

QString characterAt(const QString& text, const QList<qsizetype>& starts, qsizetype index) {
    const qsizetype end = index + 1 < starts.size() ? starts[index + 1] : text.size();
    return text.mid(starts[index], end - starts[index]);
}

} // namespace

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
    const QString t = trimmed(line);
    return t.isEmpty() || t.startsWith(QLatin1Char('#'));
}

bool isItemStart(const QString& line) {
    const QStringView rest = QStringView(line).mid(indent(line));
    return rest == u"-" || rest.startsWith(u"- ");
}

QList<qsizetype> unquotedIndices(const QString& piece) {
    QList<qsizetype> result;
    const QList<qsizetype> starts = characterStarts(piece);
    qsizetype i = 0;
    while (i < starts.size() && (piece[starts[i]] == QLatin1Char(' ') || piece[starts[i]] == QLatin1Char('\t'))) ++i;
    const bool flowList = i < starts.size() && piece[starts[i]] == QLatin1Char('[');
    bool atTokenStart = true;
    QChar quote;
    bool escaped = false;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        const QString c = characterAt(piece, starts, k);
        if (!quote.isNull()) {
            if (quote == QLatin1Char('"')) {
                if (escaped) escaped = false;
                else if (c == QLatin1String("\\")) escaped = true;
                else if (c == QLatin1String("\"")) quote = QChar();
            } else if (c == QLatin1String("'")) {
                if (k + 1 < starts.size() && characterAt(piece, starts, k + 1) == QLatin1String("'")) ++k;
                else quote = QChar();
            }
            if (quote.isNull()) atTokenStart = false;
            continue;
        }
        if (atTokenStart && (c == QLatin1String("\"") || c == QLatin1String("'"))) {
            quote = c[0];
            continue;
        }
        result.append(starts[k]);
        if (flowList && (c == QLatin1String("[") || c == QLatin1String(","))) atTokenStart = true;
        else if (atTokenStart && (c == QLatin1String(" ") || c == QLatin1String("\t"))) atTokenStart = true;
        else atTokenStart = false;
    }
    return result;
}

Split splitComment(const QString& piece) {
    for (qsizetype position : unquotedIndices(piece)) {
        if (piece[position] != QLatin1Char('#')) continue;
        if (position + 1 < piece.size() && piece[position + 1].category() == QChar::Mark_NonSpacing) continue;
        if (position == 0 || piece[position - 1] == QLatin1Char(' ') || piece[position - 1] == QLatin1Char('\t'))
            return {trimmed(piece.left(position)), piece.mid(position)};
    }
    return {trimmed(piece), std::nullopt};
}

std::optional<QString> scalar(const QString& text) {
    const QString t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    const QChar first = t[0];
    if (first == QLatin1Char('"')) {
        bool escaped = false;
        qsizetype close = -1;
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (escaped) escaped = false;
            else if (t[i] == QLatin1Char('\\')) escaped = true;
            else if (t[i] == QLatin1Char('"')) {
                close = i;
                break;
            }
        }
        if (close < 0 || !splitComment(t.mid(close + 1)).value.isEmpty()) return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson((QLatin1Char('[') + t.left(close + 1) + QLatin1Char(']')).toUtf8());
        if (!document.isArray() || document.array().size() != 1 || !document.array().at(0).isString()) return std::nullopt;
        return document.array().at(0).toString();
    }
    if (first == QLatin1Char('\'')) {
        QString value;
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
