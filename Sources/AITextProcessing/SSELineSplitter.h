#pragma once

#include <QByteArray>
#include <QList>

// Splits an event stream into lines as bytes arrive. LF, CR and CR LF end a line, also when the pair is split
// between reads; only the unfinished line is kept across reads. Lines are bytes, so a UTF-8 sequence split
// between reads is whole again in its line. A line longer than `maxLineBytes` stops the splitter for good.
class SSELineSplitter {
public:
    explicit SSELineSplitter(qsizetype maxLineBytes = 1 << 20) : m_maxLineBytes(maxLineBytes) {}

    // Calls `line` for each completed line (terminator removed); stops early when it returns false or a line
    // grows past the limit (then overflowed() is true).
    template <class F> bool feed(const QByteArray& bytes, F&& line) {
        if (m_overflowed) return false;
        if (bytes.isEmpty()) return true;
        const char* data = bytes.constData();
        const qsizetype size = bytes.size();
        qsizetype start = 0;
        if (m_skipLineFeed && size > 0 && data[0] == '\n') start = 1;
        m_skipLineFeed = false;
        for (qsizetype i = start; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r') continue;
            if (!deliver(QByteArrayView(data + start, i - start), line)) return false;
            if (c == '\r') {
                if (i + 1 < size) {
                    if (data[i + 1] == '\n') ++i;
                } else {
                    m_skipLineFeed = true;
                }
            }
            start = i + 1;
        }
        if (!fits(size - start)) return false;
        m_pending.append(data + start, size - start);
        return true;
    }

    // The last line of a stream that ended without a terminator.
    template <class F> bool finish(F&& line) {
        if (m_overflowed) return false;
        if (m_pending.isEmpty()) return true;
        const QByteArray rest = std::exchange(m_pending, {});
        return line(rest);
    }

    bool overflowed() const { return m_overflowed; }

private:
    template <class F> bool deliver(QByteArrayView piece, F& line) {
        if (!fits(piece.size())) return false;
        if (m_pending.isEmpty()) return line(piece.toByteArray());
        m_pending.append(piece);
        return line(std::exchange(m_pending, {}));
    }
    // Whether the unfinished line still fits with `more` bytes; past the limit it is dropped.
    bool fits(qsizetype more) {
        if (m_pending.size() + more <= m_maxLineBytes) return true;
        m_overflowed = true;
        m_pending.clear();
        return false;
    }

    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    bool m_skipLineFeed = false;
    bool m_overflowed = false;
};
