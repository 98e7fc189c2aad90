#include "WritingTools/TextCleanupEngine.h"

#include <array>
#include <utility>

namespace TextCleanupEngine {

namespace {

// The per-character rules, in the order their names are reported.
enum Rule { quotes, dashes, ellipses, spaces, invisible, control, ruleCount };

const std::array<QString, ruleCount> ruleNames{
    QStringLiteral("quotes"), QStringLiteral("dashes"), QStringLiteral("ellipses"), QStringLiteral("spaces"),
    QStringLiteral("invisible characters"), QStringLiteral("control characters"),
};

using Entries = QList<std::pair<QString, qint64>>;

bool isInvisible(char32_t u) {
    return u == 0x00AD || u == 0x180E || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2060 && u <= 0x2064) || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
}

// Unicode keeps the Control category to U+0000-001F and U+007F-009F for good.
bool isControl(char32_t u) { return u < 0xA0 && u != 0x09 && u != 0x0A && QChar::category(u) == QChar::Other_Control; }

// The straight quote a curly one becomes; 0 for any other character.
char16_t straightQuote(char32_t u) {
    switch (u) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: return u'\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return u'"';
    default: return 0;
    }
}

bool isDash(char32_t u) { return (u >= 0x2010 && u <= 0x2015) || u == 0x2212; }

bool isSpecialSpace(char32_t u) {
    return u == 0x00A0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x202F || u == 0x205F || u == 0x3000;
}

// The cleaned text as it is written, with the space and line rules applied to what is already written: runs of
// spaces become one and a space before a line feed goes (normalizeSpaces), spaces and tabs at the end of every line
// go (trimLines). Removals only shorten the text, so the counts are code points.
class Output {
public:
    Output(qsizetype capacity, const TextCleanupConfig& c)
        : m_text(capacity, Qt::Uninitialized), m_o(m_text.data()), m_collapse(c.normalizeSpaces), m_trim(c.trimLines) {}

    void put(QChar ch) {
        if (ch == QLatin1Char(' ')) {
            if (m_collapse && m_w > 0 && m_o[m_w - 1] == QLatin1Char(' ')) return void(++collapsed);
        } else if (ch == QLatin1Char('\n')) {
            endLine();
        }
        m_o[m_w++] = ch;
    }
    // Room for `more` further units than the input still brings.
    void reserveExtra(qsizetype more, qsizetype remainingInput) {
        if (m_w + more + remainingInput <= m_text.size()) return;
        m_text.resize(m_w + more + remainingInput + 16);
        m_o = m_text.data();
    }
    QString finish() {
        if (m_trim) trimLineEnd();
        m_text.truncate(m_w);
        return std::move(m_text);
    }

    qint64 collapsed = 0;
    qint64 trimmed = 0;

private:
    // A line feed right after a carriage return ends no line (the pair is one character).
    void endLine() {
        if (m_w > 0 && m_o[m_w - 1] == QLatin1Char('\r')) return;
        if (m_collapse && m_w > 0 && m_o[m_w - 1] == QLatin1Char(' ')) {
            --m_w;
            ++collapsed;
        }
        if (m_trim) trimLineEnd();
    }
    // The backward scan stops at anything else, so a blank carrying a combining mark stays.
    void trimLineEnd() {
        while (m_w > 0 && (m_o[m_w - 1] == QLatin1Char(' ') || m_o[m_w - 1] == QLatin1Char('\t'))) {
            --m_w;
            ++trimmed;
        }
    }

    QString m_text;
    QChar* m_o;
    qsizetype m_w = 0;
    bool m_collapse;
    bool m_trim;
};

void addTo(Entries& entries, const QString& name, qint64 count) {
    for (auto& entry : entries)
        if (entry.first == name) {
            entry.second += count;
            return;
        }
    entries.append({name, count});
}

} // namespace

// One walk over the code points. Line endings first: CR LF and a lone CR become LF, counted as carriage returns,
// so no carriage return is left for the other rules; then the first per-character rule that matches decides; the
// space and line rules act on the written text as it grows. Unpaired surrogates pass unchanged.
TextCleanupResult clean(const QString& input, const TextCleanupConfig& c) {
    const qsizetype size = input.size();
    const QChar* in = input.constData();
    Output out(size, c);
    qint64 returns = 0;
    std::array<qint64, ruleCount> counts{};
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = in[i];
        const char16_t code = unit.unicode();
        if (code > 0x20 && code < 0x7F) { // printable ASCII but the space: no rule
            out.put(unit);
            continue;
        }
        if (c.normalizeLineEndings && code == u'\r') {
            ++returns;
            out.put(QLatin1Char('\n'));
            if (i + 1 < size && in[i + 1] == QLatin1Char('\n')) ++i;
            continue;
        }
        char32_t u = code;
        const bool pair = unit.isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate();
        if (pair) u = QChar::surrogateToUcs4(unit, in[i + 1]);
        if (c.removeZeroWidth && isInvisible(u)) {
            ++counts[invisible];
        } else if (c.removeControlCharacters && isControl(u)) {
            ++counts[control];
        } else if (const char16_t quote = c.straightenQuotes ? straightQuote(u) : 0) {
            out.put(QChar(quote));
            ++counts[quotes];
        } else if (c.normalizeDashes && isDash(u)) {
            out.put(QLatin1Char('-'));
            ++counts[dashes];
        } else if (c.expandEllipsis && u == 0x2026) {
            out.reserveExtra(3, size - i - 1);
            for (int dot = 0; dot < 3; ++dot) out.put(QLatin1Char('.'));
            ++counts[ellipses];
        } else if (c.normalizeSpaces && isSpecialSpace(u)) {
            out.put(QLatin1Char(' '));
            ++counts[spaces];
        } else {
            out.put(unit);
            if (pair) out.put(in[i + 1]);
        }
        if (pair) ++i;
    }
    const QString text = out.finish();

    Entries entries;
    if (returns > 0) entries.append({QStringLiteral("line endings"), returns});
    for (int rule = 0; rule < ruleCount; ++rule)
        if (counts[rule] > 0) entries.append({ruleNames[rule], counts[rule]});
    if (out.collapsed > 0) addTo(entries, ruleNames[spaces], out.collapsed);
    if (out.trimmed > 0) entries.append({QStringLiteral("trailing whitespace"), out.trimmed});

    TextCleanupResult result;
    result.text = text.normalized(QString::NormalizationForm_C);
    for (const auto& [name, count] : std::as_const(entries)) {
        result.charactersChanged += count;
        result.appliedRules.append(name);
    }
    return result;
}

} // namespace TextCleanupEngine
