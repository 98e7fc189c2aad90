#include "CommandPalette/FuzzyMatcher.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FuzzyMatcher {
namespace {

// --- character views: ASCII bytes or grapheme clusters -------------------------------------------------------------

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

// The score of letters matched at `positions` (n of them, in a candidate of m) with g word starts, before the
// bonus of the match's kind; none when the letters lie too far apart.
std::optional<std::int64_t> spreadScore(const int* positions, int n, int m, int g) {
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

    std::int64_t s = 12LL * n + 10 * adjacent + 20LL * g + (first == 0 ? 10 : 0);
    if (n <= 3 && g + (first == 0 ? 1 : 0) >= n) s += 8;
    return s - (3 * gapSum + 5 * breaks + first * (n < 3 ? 1 : 3) + std::max<std::int64_t>(span - n, 0) + (m - n) / 8);
}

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

    std::optional<std::int64_t> s = spreadScore(positions, n, m, g);
    if (!s) return std::nullopt;
    const std::int64_t first = positions[0];
    switch (kind) {
    case Kind::wholeWord: *s += 80 + std::min<std::int64_t>(2 * first, 80); break;
    case Kind::wordPrefix: *s += 40 + std::min<std::int64_t>(2 * first, 60); break;
    case Kind::contiguous: *s += 5 + std::min<std::int64_t>(first, 20); break;
    case Kind::subsequence: break;
    }
    if (*s < 3LL * n) return std::nullopt;
    return int(*s);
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

namespace {

// Byte classes of ASCII text: word characters (letters, digits) and the separators of the word-start count.
constexpr unsigned char wordByte = 1, separatorByte = 2;
constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = t[size_t(c - 32)] = wordByte;
    for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = wordByte;
    for (char c : {' ', '-', '_', '.'}) t[static_cast<unsigned char>(c)] = separatorByte;
    return t;
}();
bool isWordByte(char c) { return byteClasses[static_cast<unsigned char>(c)] & wordByte; }
bool isSeparatorByte(char c) { return byteClasses[static_cast<unsigned char>(c)] & separatorByte; }

// A short stretch is walked byte by byte (cheaper than the call); a long one through memchr.
const char* findByte(const char* from, const char* end, char c) {
    if (end - from <= 24) {
        for (; from < end; ++from)
            if (*from == c) return from;
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
}

// The kind of match and its start, as scoreCore decides them, jumping between occurrences of the first byte.
struct AsciiKind {
    Kind kind = Kind::subsequence;
    int start = -1;
};

bool restEquals(const char* p, const char* q, int n) {
    for (int k = 1; k < n; ++k)
        if (p[k] != q[k]) return false;
    return true;
}

// `from`: the first occurrence of the query's first byte.
AsciiKind asciiKind(const char* q, int n, const char* c, int m, const char* from) {
    int prefixStart = -1, contiguousStart = -1;
    const char* lastStart = c + (m - n) + 1;
    for (const char* p = from < lastStart ? from : nullptr; p; p = findByte(p + 1, lastStart, q[0])) {
        if (!restEquals(p, q, n)) continue;
        const int i = int(p - c);
        if (contiguousStart < 0) contiguousStart = i;
        if (i > 0 && isWordByte(c[i - 1])) continue;
        if (i + n == m || !isWordByte(c[i + n])) return {Kind::wholeWord, i};
        if (prefixStart < 0) prefixStart = i;
    }
    if (prefixStart >= 0) return {Kind::wordPrefix, prefixStart};
    if (contiguousStart >= 0) return {Kind::contiguous, contiguousStart};
    return {};
}

std::optional<int> finalScore(std::int64_t s, int n) {
    if (s < 3LL * n) return std::nullopt;
    return int(s);
}

// scoreCore for lower-cased ASCII text: the same rules, with byte searches instead of character loops, and the
// greedy pass only where its positions or word starts are used.
// `inOrder`, when given, tells whether the candidate holds the query's bytes in order (what the byte check asks).
std::optional<int> scoreAscii(const char* q, int n, const char* c, int m, bool* inOrder = nullptr) {
    if (inOrder) *inOrder = n == 0;
    if (n == 0) return 0;
    if (m < n) return std::nullopt;
    // The greedy pass first: without it there is no match of any kind.
    int positionsBuffer[64];
    std::vector<int> heap;
    int* positions = positionsBuffer;
    if (n > 64) {
        heap.resize(size_t(n));
        positions = heap.data();
    }
    int g = 0;
    const char* end = c + m;
    const char* from = c;
    for (int k = 0; k < n; ++k) {
        const char* p = findByte(from, end, q[k]);
        if (!p) return std::nullopt;
        positions[k] = int(p - c);
        if (p > c && isSeparatorByte(p[-1])) ++g;
        from = p + 1;
    }
    if (inOrder) *inOrder = true;
    const AsciiKind found = asciiKind(q, n, c, m, c + positions[0]);
    const std::int64_t tail = (m - n) / 8;
    if (found.kind == Kind::contiguous) {
        // One run: adjacent n - 1, no gaps or breaks, no word starts.
        const std::int64_t first = found.start;
        std::int64_t s = 12LL * n + 10LL * (n - 1) + (first == 0 ? 10 : 0) + 5 + std::min<std::int64_t>(first, 20);
        if (n <= 3 && (first == 0 ? 1 : 0) >= n) s += 8;
        s -= first * (n < 3 ? 1 : 3) + tail;
        return finalScore(s, n);
    }
    if (found.kind != Kind::subsequence) {
        const std::int64_t first = found.start;
        const bool whole = found.kind == Kind::wholeWord;
        g = std::max(g, whole ? 2 : 1);
        std::int64_t s = 12LL * n + 10LL * (n - 1) + 20LL * g + (first == 0 ? 10 : 0);
        if (n <= 3 && g + (first == 0 ? 1 : 0) >= n) s += 8;
        s += whole ? 80 + std::min<std::int64_t>(2 * first, 80) : 40 + std::min<std::int64_t>(2 * first, 60);
        s -= first * (n < 3 ? 1 : 3) + tail;
        return finalScore(s, n);
    }
    const std::optional<std::int64_t> s = spreadScore(positions, n, m, g);
    return s ? finalScore(*s, n) : std::nullopt;
}

bool hasHighByte(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

} // namespace

std::optional<int> scoreLowercasedAscii(const PreparedQuery& query, std::string_view candidate) {
    return scoreAscii(query.asciiBytes.data(), int(query.asciiBytes.size()), candidate.data(), int(candidate.size()));
}

std::optional<int> scoreLowercasedAscii(const PreparedQuery& query, std::string_view candidate, bool& inOrder) {
    return scoreAscii(query.asciiBytes.data(), int(query.asciiBytes.size()), candidate.data(), int(candidate.size()), &inOrder);
}

std::optional<int> scoreGraphemes(const PreparedQuery& query, const QString& lowercasedCandidate) {
    return scoreClusters(query, lowercasedCandidate);
}

bool canMatchLowercasedUtf8(const PreparedQuery& query, std::string_view candidate) {
    if (!query.isAscii || query.asciiBytes.empty()) return true;
    // The byte walk passes a candidate once it holds the query's bytes in order or meets a non-ASCII byte first;
    // the bytes in order pass it anyway, so a non-ASCII byte only matters when they are missing.
    const char* from = candidate.data();
    const char* end = from + candidate.size();
    for (char q : query.asciiBytes) {
        const char* p = findByte(from, end, q);
        if (!p) return hasHighByte(candidate);
        from = p + 1;
    }
    return true;
}

std::optional<int> scoreLowercasedUtf8(const PreparedQuery& query, std::string_view candidate) {
    if (query.isEmpty()) return 0;
    bool ascii = query.isAscii;
    for (size_t i = 0; ascii && i < candidate.size(); ++i) ascii = static_cast<unsigned char>(candidate[i]) < 0x80;
    if (ascii) return scoreLowercasedAscii(query, candidate);
    return scoreClusters(query, QString::fromUtf8(candidate.data(), qsizetype(candidate.size())));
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
