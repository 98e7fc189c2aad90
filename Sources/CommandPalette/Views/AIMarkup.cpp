/*
 * Walks an answer once from left to right, copying text to the Markdown output and moving math
 * spans to a list, with a numbered placeholder left in their place. Code is recognised before
 * math, so dollars inside code never reach the math rules. Each step either consumes a whole
 * construct or copies one or two characters, so the position always moves forward. prepare() first
 * clears the placeholder characters from the input, and the scanner relies on that.
 */
#include "CommandPalette/Views/AIMarkup.h"

namespace AIMarkup {

namespace {

// Allows up to three leading spaces, as Markdown does; with four the line is not a fence. `fence`
// receives the mark's first three characters, which the caller compares with the closing line.
bool isFenceLine(QStringView line, QString* fence) {
    int i = 0;
    while (i < line.size() && i < 3 && line[i] == u' ') ++i;
    const QStringView rest = line.mid(i);
    for (const char* mark : {"```", "~~~"}) {
        if (rest.startsWith(QLatin1String(mark))) {
            if (fence) *fence = QString::fromLatin1(mark);
            return true;
        }
    }
    return false;
}

// Holds the position and the output while scanning one text. run() moves the finished position
// along, and the helpers that return false leave both position and output untouched, so the caller
// can try something else.
class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    Prepared run() {
        while (m_pos < m_text.size()) {
            if (atLineStart() && skipFencedBlock()) continue;
            const QChar c = m_text[m_pos];
            if (c == u'`') {
                copyCodeSpan();
            } else if (c == u'\\' && m_pos + 1 < m_text.size()) {
                const QChar n = m_text[m_pos + 1];
                if ((n == u'(' && lift(QStringLiteral("\\("), QStringLiteral("\\)"), false)) ||
                    (n == u'[' && lift(QStringLiteral("\\["), QStringLiteral("\\]"), true)))
                    continue;
                m_out.markdown += m_text.mid(m_pos, 2); // an escape (\$ stays a dollar) passes to the Markdown pass
                // Both characters are consumed together, so in an escaped backslash followed by
                // "(" the second backslash cannot open a math span.
                m_pos += 2;
            } else if (c == u'$') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'$') {
                    if (!lift(QStringLiteral("$$"), QStringLiteral("$$"), true)) {
                        // Both dollars are copied at once; left to the next round, the second
                        // could open an inline span of its own.
                        m_out.markdown += QStringLiteral("$$");
                        m_pos += 2;
                    }
                } else if (!liftInlineDollar()) {
                    m_out.markdown += c;
                    ++m_pos;
                }
            } else {
                m_out.markdown += c;
                ++m_pos;
            }
        }
        return m_out;
    }

private:
    bool atLineStart() const { return m_pos == 0 || m_text[m_pos - 1] == u'\n'; }

    QStringView lineAt(qsizetype pos) const {
        qsizetype end = m_text.indexOf(u'\n', pos);
        if (end < 0) end = m_text.size();
        return QStringView(m_text).mid(pos, end - pos);
    }

    // A fenced code block is copied whole, up to its closing fence or the end of the text.
    bool skipFencedBlock() {
        QString fence;
        if (!isFenceLine(lineAt(m_pos), &fence)) return false;
        qsizetype pos = m_pos + lineAt(m_pos).size();
        // `pos` stands on a line feed or at the end of the text here. An unclosed block therefore
        // runs to the end, which matters while an answer is still arriving.
        while (pos < m_text.size()) {
            ++pos; // the line feed
            const QStringView line = lineAt(pos);
            QString closing;
            pos += line.size();
            if (isFenceLine(line, &closing) && closing == fence) break;
        }
        m_out.markdown += m_text.mid(m_pos, pos - m_pos);
        m_pos = pos;
        return true;
    }

    // A run of backticks opens a code span closed by a run of the same length; unclosed, the run is text.
    void copyCodeSpan() {
        qsizetype run = 0;
        while (m_pos + run < m_text.size() && m_text[m_pos + run] == u'`') ++run;
        const QString ticks(run, u'`');
        qsizetype search = m_pos + run;
        while (true) {
            const qsizetype close = m_text.indexOf(ticks, search);
            if (close < 0) break;
            qsizetype closeRun = 0;
            while (close + closeRun < m_text.size() && m_text[close + closeRun] == u'`') ++closeRun;
            if (closeRun == run) {
                m_out.markdown += m_text.mid(m_pos, close + run - m_pos);
                m_pos = close + run;
                return;
            }
            // Skips the whole run of the wrong length, so part of a longer run never closes the
            // span. In "`a``b`" the double run at index 2 is passed over and the single backtick
            // at index 5 closes.
            search = close + closeRun;
        }
        m_out.markdown += ticks;
        m_pos += run;
    }

    // Moves the span at the current position to the list, or returns false when it is unclosed,
    // empty or blank. An inline span must not cross a blank line either; a display span may.
    bool lift(const QString& open, const QString& close, bool display) {
        const qsizetype start = m_pos + open.size();
        const qsizetype end = m_text.indexOf(close, start);
        if (end < 0 || end == start) return false;
        const QString tex = m_text.mid(start, end - start);
        if (!display && tex.contains(QLatin1String("\n\n"))) return false;
        if (tex.trimmed().isEmpty()) return false;
        emitSpan(tex, display, m_text.mid(m_pos, end + close.size() - m_pos));
        m_pos = end + close.size();
        return true;
    }

    // $…$: the opening dollar is not followed by white space, the closing one not preceded by white space nor
    // followed by a digit, and the span stays within its paragraph.
    bool liftInlineDollar() {
        const qsizetype start = m_pos + 1;
        if (start >= m_text.size() || m_text[start].isSpace()) return false;
        for (qsizetype i = start; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            // The character after a backslash is skipped, so "\$" does not close the span:
            // "$a\$b$" yields the single span "a\$b".
            if (c == u'\\') {
                ++i;
                continue;
            }
            if (c == u'\n' && i + 1 < m_text.size() && m_text[i + 1] == u'\n') return false;
            if (c != u'$') continue;
            // Gives up at the first dollar that cannot close instead of looking for a later one.
            // In "$5 and $10" the second dollar follows a space, so the first stays text.
            if (m_text[i - 1].isSpace() || (i + 1 < m_text.size() && m_text[i + 1].isDigit())) return false;
            emitSpan(m_text.mid(start, i - start), false, m_text.mid(m_pos, i + 1 - m_pos));
            m_pos = i + 1;
            return true;
        }
        return false;
    }

    // The placeholder takes the list's size before the append, so its number is the index of its
    // span: the first is 0.
    void emitSpan(const QString& tex, bool display, const QString& source) {
        m_out.markdown += placeholderOpen + QString::number(m_out.spans.size()) + placeholderClose;
        m_out.spans.append({tex, display, source});
    }

    QString m_text;
    qsizetype m_pos = 0;
    Prepared m_out;
};

} // namespace

Prepared prepare(const QString& text) {
    QString clean = text;
    // Placeholder characters already in the answer would be taken for lifted spans, so each
    // becomes the replacement character before scanning.
    clean.replace(placeholderOpen, QChar::ReplacementCharacter).replace(placeholderClose, QChar::ReplacementCharacter);
    return Scanner(clean).run();
}

} // namespace AIMarkup
