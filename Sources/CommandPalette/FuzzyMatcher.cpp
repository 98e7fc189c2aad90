#include "CommandPalette/FuzzyMatcher.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace FuzzyMatcher {
namespace {

// --- character views: ASCII bytes or grapheme clusters -------------------------------------------------------------

struct AsciiChars {
    const char* data;
    int size;
    bool equal(int i, char q) const { return data[i] == q; }
    bool isWord(int i) const {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    bool isSeparator(int i) const {
        const char c = data[i];
        return c == ' ' || c == '-' || c == '_' || c == '.';
    }
};

bool isWordCluster(const QString& cluster) {
    for (auto it = cluster.cbegin(); it != cluster.cend(); ++it) {
        char32_t u = it->unicode();
        if (it->isHighSurrogate() && it + 1 != cluster.cend()) {
            u = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (!QChar::isLetterOrNumber(u) && !QChar::isMark(u)) return false;
    }
    return !cluster.isEmpty();
}

bool isSeparatorCluster(const QString& c) {
    return c.size() == 1 && (c[0] == u' ' || c[0] == u'-' || c[0] == u'_' || c[0] == u'.');
}

struct ClusterChars {
    const QStringList& list;
    int size;
    bool equal(int i, const QString& q) const { return list[i] == q; }
    bool isWord(int i) const { return isWordCluster(list[i]); }
    bool isSeparator(int i) const { return isSeparatorCluster(list[i]); }
};

bool isAsciiOnly(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

QStringList graphemes(const QString& text) {
    QStringList out;
    if (isAsciiOnly(text)) {
        out.reserve(text.size());
        for (QChar c : text) out.append(QString(c));
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

// --- the scoring core ----------------------------------------------------------------------------------------------

template <class C, class Q> bool sliceEquals(const C& c, int i, const Q& q, int n) {
    for (int k = 0; k < n; ++k)
        if (!c.equal(i + k, q[k])) return false;
    return true;
}

enum class Kind { wholeWord, wordPrefix, contiguous, subsequence };

template <class C, class Q> std::optional<int> scoreCore(const Q& q, int n, const C& c) {
    const int m = c.size;
    if (n == 0) return 0;
    if (m < n) return std::nullopt;

    Kind kind = Kind::subsequence;
    int start = -1;
    // One pass over the starts where the query occurs as a slice: the first whole word wins; without one the
    // first word prefix; without that the first occurrence.
    int prefixStart = -1, contiguousStart = -1;
    for (int i = 0; i + n <= m; ++i) {
        if (!c.equal(i, q[0]) || !sliceEquals(c, i, q, n)) continue;
        if (contiguousStart < 0) contiguousStart = i;
        const bool boundaryBefore = i == 0 || !c.isWord(i - 1);
        if (!boundaryBefore) continue;
        if (i + n == m || !c.isWord(i + n)) {
            kind = Kind::wholeWord;
            start = i;
            break;
        }
        if (prefixStart < 0) prefixStart = i;
    }
    if (start < 0 && prefixStart >= 0) {
        kind = Kind::wordPrefix;
        start = prefixStart;
    } else if (start < 0 && contiguousStart >= 0) {
        kind = Kind::contiguous;
        start = contiguousStart;
    }

    // Greedy leftmost pass; it also counts the word starts.
    int positionsBuffer[64] = {};
    std::vector<int> heap;
    int* positions = positionsBuffer;
    if (n > 64) {
        heap.resize(n);
        positions = heap.data();
    }
    int g = 0;
    int j = 0;
    bool complete = true;
    for (int k = 0; k < n; ++k) {
        while (j < m && !c.equal(j, q[k])) ++j;
        if (j >= m) {
            complete = false;
            break;
        }
        positions[k] = j;
        if (j > 0 && c.isSeparator(j - 1)) ++g;
        ++j;
    }
    if (kind == Kind::subsequence && !complete) return std::nullopt;
    if (kind != Kind::subsequence) {
        for (int k = 0; k < n; ++k) positions[k] = start + k;
        g = kind == Kind::wholeWord ? std::max(g, 2) : kind == Kind::wordPrefix ? std::max(g, 1) : 0;
    }

    const std::int64_t first = positions[0];
    const std::int64_t span = positions[n - 1] - first + 1;
    std::int64_t adjacent = 0, gapSum = 0;
    for (int k = 1; k < n; ++k) {
        const int d = positions[k] - positions[k - 1];
        if (d == 1) ++adjacent;
        else gapSum += d - 1;
    }
    const std::int64_t breaks = (n - 1) - adjacent;
    const double density = double(n) / double(std::max<std::int64_t>(span, 1));

    if (n >= 4 && g == 0 && breaks > 0 && density < 0.6) return std::nullopt;
    if (n >= 5 && density < 0.45 && adjacent < 2) return std::nullopt;
    if (n >= 5 && m >= 80 && density < 0.5 && adjacent < 2) return std::nullopt;
    if (n >= 5 && adjacent == 0 && first > 12) return std::nullopt;

    std::int64_t s = 12LL * n + 10 * adjacent + 20LL * g;
    if (first == 0) s += 10;
    if (n <= 3 && g + (first == 0 ? 1 : 0) >= n) s += 8;
    switch (kind) {
    case Kind::wholeWord: s += 80 + std::min<std::int64_t>(2 * first, 80); break;
    case Kind::wordPrefix: s += 40 + std::min<std::int64_t>(2 * first, 60); break;
    case Kind::contiguous: s += 5 + std::min<std::int64_t>(first, 20); break;
    case Kind::subsequence: break;
    }
    s -= 3 * gapSum + 5 * breaks + first * (n < 3 ? 1 : 3) + std::max<std::int64_t>(span - n, 0) + (m - n) / 8;
    if (s < 3LL * n) return std::nullopt;
    return int(s);
}

// ASCII candidate lower-cased into a small stack buffer; false when the candidate is not ASCII.
struct LowerAscii {
    char stack[256];
    std::string heap;
    const char* data = nullptr;
    int size = 0;

    bool fill(const QString& s) {
        const qsizetype len = s.size();
        char* out = stack;
        if (len > qsizetype(sizeof stack)) {
            heap.resize(size_t(len));
            out = heap.data();
        }
        const QChar* in = s.constData();
        for (qsizetype i = 0; i < len; ++i) {
            const char16_t u = in[i].unicode();
            if (u >= 0x80) return false;
            out[i] = (u >= 'A' && u <= 'Z') ? char(u + 32) : char(u);
        }
        data = out;
        size = int(len);
        return true;
    }
};

std::optional<int> scoreClusters(const PreparedQuery& query, const QString& lowered) {
    const QStringList candidate = graphemes(lowered.normalized(QString::NormalizationForm_C));
    return scoreCore(query.chars, int(query.chars.size()), ClusterChars{candidate, int(candidate.size())});
}

} // namespace

QString normalised(const QString& text) { return text.toLower().simplified(); }

PreparedQuery::PreparedQuery(const QString& text) {
    const QString clean = text.toLower().normalized(QString::NormalizationForm_C).simplified();
    chars = graphemes(clean);
    if (isAsciiOnly(clean)) {
        isAscii = true;
        asciiBytes = clean.toStdString();
    }
}

bool canMatch(const PreparedQuery& query, const QString& candidate) {
    if (!query.isAscii || query.asciiBytes.empty()) return true;
    const char* q = query.asciiBytes.data();
    const size_t n = query.asciiBytes.size();
    size_t k = 0;
    const QChar* c = candidate.constData();
    const qsizetype m = candidate.size();
    for (qsizetype i = 0; i < m; ++i) {
        char16_t u = c[i].unicode();
        if (u >= 0x80) return true; // non-ASCII text goes on to full scoring
        if (u >= 'A' && u <= 'Z') u += 32;
        if (char(u) == q[k] && ++k == n) return true;
    }
    return false;
}

std::optional<int> score(const PreparedQuery& query, const QString& candidate, bool alreadyLowercased) {
    if (query.isEmpty()) return 0;
    if (query.isAscii) {
        LowerAscii lower;
        if (lower.fill(candidate))
            return scoreLowercasedAscii(query, std::string_view(lower.data, size_t(lower.size)));
    }
    return scoreClusters(query, alreadyLowercased ? candidate : candidate.toLower());
}

bool canMatchLowercasedUtf8(const PreparedQuery& query, std::string_view candidate) {
    if (!query.isAscii || query.asciiBytes.empty()) return true;
    const char* q = query.asciiBytes.data();
    const size_t n = query.asciiBytes.size();
    size_t k = 0;
    for (char c : candidate) {
        if (static_cast<unsigned char>(c) >= 0x80) return true; // non-ASCII text goes on to full scoring
        if (c == q[k] && ++k == n) return true;
    }
    return false;
}

std::optional<int> scoreLowercasedUtf8(const PreparedQuery& query, std::string_view candidate) {
    if (query.isEmpty()) return 0;
    bool ascii = query.isAscii;
    for (size_t i = 0; ascii && i < candidate.size(); ++i) ascii = static_cast<unsigned char>(candidate[i]) < 0x80;
    if (ascii) return scoreLowercasedAscii(query, candidate);
    return scoreClusters(query, QString::fromUtf8(candidate.data(), qsizetype(candidate.size())));
}

namespace {

// scoreCore for a one-character query, without the passes that only matter for longer ones: the best
// occurrence is the first whole word, else the first word prefix, else the first occurrence.
std::optional<int> scoreOneAscii(char q, const AsciiChars& c) {
    const int m = c.size;
    int contiguousStart = -1, prefixStart = -1, wholeStart = -1;
    for (int i = 0; i < m; ++i) {
        if (c.data[i] != q) continue;
        if (contiguousStart < 0) contiguousStart = i;
        if (i > 0 && c.isWord(i - 1)) continue;
        if (i + 1 == m || !c.isWord(i + 1)) {
            wholeStart = i;
            break;
        }
        if (prefixStart < 0) prefixStart = i;
    }
    if (contiguousStart < 0) return std::nullopt;
    const int first = wholeStart >= 0 ? wholeStart : prefixStart >= 0 ? prefixStart : contiguousStart;
    const int g = wholeStart >= 0 ? 2 : prefixStart >= 0 ? 1 : 0;
    std::int64_t s = 12 + 20LL * g;
    if (first == 0) s += 10;
    if (g + (first == 0 ? 1 : 0) >= 1) s += 8;
    if (wholeStart >= 0) s += 80 + std::min<std::int64_t>(2 * first, 80);
    else if (prefixStart >= 0) s += 40 + std::min<std::int64_t>(2 * first, 60);
    else s += 5 + std::min<std::int64_t>(first, 20);
    s -= first + (m - 1) / 8;
    if (s < 3) return std::nullopt;
    return int(s);
}

} // namespace

std::optional<int> scoreLowercasedAscii(const PreparedQuery& query, std::string_view candidate) {
    const int n = int(query.asciiBytes.size());
    const AsciiChars c{candidate.data(), int(candidate.size())};
    if (n == 0) return 0;
    if (n == 1) return scoreOneAscii(query.asciiBytes[0], c);
    return scoreCore(query.asciiBytes.data(), n, c);
}

int scoreBoundWithoutWordStart(const PreparedQuery& query) {
    // Neither kind with a word bonus is possible, the first matched character adds no word start and is not at
    // position 0: a contiguous run scores at most 22n - 5, a scattered one at most 42n - 31.
    const int n = int(query.isAscii ? query.asciiBytes.size() : query.chars.size());
    return std::max(22 * n - 5, 42 * n - 31);
}

std::optional<int> score(const PreparedQuery& query, const QString& candidate) {
    if (!canMatch(query, candidate)) return std::nullopt;
    return score(query, candidate, false);
}

std::optional<int> score(const QString& query, const QString& candidate) {
    return score(PreparedQuery(query), candidate);
}

} // namespace FuzzyMatcher
