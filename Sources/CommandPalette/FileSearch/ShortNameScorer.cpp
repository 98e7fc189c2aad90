#include "CommandPalette/FileSearch/ShortNameScorer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ShortNameScorer {
namespace {

using Mask = std::uint64_t;

// The name's bytes in `Pieces` pieces of 16, and masks of the positions that hold a given byte or kind of byte.
template <int Pieces> class Positions {
public:
    Positions(const char* p, int m) : m_valid(m == 64 ? ~Mask(0) : (Mask(1) << m) - 1) {
#if defined(__SSE2__)
        for (int k = 0; k < Pieces; ++k) m_v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
#else
        m_p = p;
        m_m = m;
#endif
    }
    Mask valid() const { return m_valid; }

    Mask equal(char c) const {
#if defined(__SSE2__)
        const __m128i b = _mm_set1_epi8(c);
        Mask r = 0;
        for (int k = 0; k < Pieces; ++k) r |= Mask(std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(m_v[k], b)))) << (16 * k);
        return r & m_valid;
#else
        Mask r = 0;
        for (int j = 0; j < m_m; ++j)
            if (m_p[j] == c) r |= Mask(1) << j;
        return r;
#endif
    }
    // ASCII letters and digits. (The bytes are below 0x80, so signed comparisons do.)
    Mask word() const {
#if defined(__SSE2__)
        auto within = [](__m128i v, char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(low - 1))), _mm_cmplt_epi8(v, _mm_set1_epi8(char(high + 1))));
        };
        Mask r = 0;
        for (int k = 0; k < Pieces; ++k) {
            const __m128i v = m_v[k];
            const __m128i w = _mm_or_si128(_mm_or_si128(within(v, 'a', 'z'), within(v, 'A', 'Z')), within(v, '0', '9'));
            r |= Mask(std::uint16_t(_mm_movemask_epi8(w))) << (16 * k);
        }
        return r & m_valid;
#else
        Mask r = 0;
        for (int j = 0; j < m_m; ++j) {
            const char x = m_p[j];
            if ((x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x >= '0' && x <= '9')) r |= Mask(1) << j;
        }
        return r;
#endif
    }
    Mask separator() const {
#if defined(__SSE2__)
        Mask r = 0;
        for (int k = 0; k < Pieces; ++k) {
            const __m128i v = m_v[k];
            const __m128i s = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
            r |= Mask(std::uint16_t(_mm_movemask_epi8(s))) << (16 * k);
        }
        return r & m_valid;
#else
        return equal(' ') | equal('-') | equal('_') | equal('.');
#endif
    }

private:
    Mask m_valid;
#if defined(__SSE2__)
    __m128i m_v[Pieces];
#else
    const char* m_p;
    int m_m;
#endif
};

enum class Kind { wholeWord, wordPrefix, contiguous, subsequence };

template <int Pieces> std::optional<int> scoreIn(std::string_view query, const char* name, int m) {
    const int n = int(query.size());
    const Positions<Pieces> c(name, m);

    // The leftmost match of every query character after the one before (the greedy pass), with the characters
    // it matched after a separator and next to the one before; and the places where the whole query occurs as a
    // run (`runs`, by the run's start).
    const Mask afterSeparator = c.separator() << 1;
    Mask runs = c.valid();
    int first = -1, last = -1;
    std::int64_t g = 0, adjacent = 0;
    for (int k = 0; k < n; ++k) {
        const Mask at = c.equal(query[k]);
        runs &= at >> k;
        const Mask later = last < 0 ? at : last >= 63 ? 0 : at & (~Mask(0) << (last + 1));
        if (!later) return std::nullopt; // no run either: a run is a match in order
        const int p = std::countr_zero(later);
        adjacent += p == last + 1 && last >= 0;
        g += (afterSeparator >> p) & 1;
        if (first < 0) first = p;
        last = p;
    }

    Kind kind = Kind::subsequence;
    std::int64_t firstPos = first, span = last - first + 1;
    if (runs) {
        // A boundary before a run: its start is the name's start or follows a character that is not a word
        // character; after it: the run ends the name or a non-word character follows.
        const Mask nonWord = ~c.word() & c.valid();
        const Mask before = ((nonWord << 1) | 1) & c.valid();
        const Mask after = (nonWord >> n) | (Mask(1) << (m - n));
        Mask at = runs;
        if (const Mask whole = runs & before & after) {
            kind = Kind::wholeWord;
            at = whole;
            g = std::max<std::int64_t>(g, 2);
        } else if (const Mask prefix = runs & before) {
            kind = Kind::wordPrefix;
            at = prefix;
            g = std::max<std::int64_t>(g, 1);
        } else {
            kind = Kind::contiguous;
            g = 0;
        }
        firstPos = std::countr_zero(at);
        span = n;
        adjacent = n - 1;
    }
    const std::int64_t gapSum = span - n;
    const std::int64_t breaks = (n - 1) - adjacent;
    const double density = double(n) / double(std::max<std::int64_t>(span, 1));

    if (n >= 4 && g == 0 && breaks > 0 && density < 0.6) return std::nullopt;
    if (n >= 5 && density < 0.45 && adjacent < 2) return std::nullopt;
    // (The refusal for names of 80 characters and more does not arise here.)
    if (n >= 5 && adjacent == 0 && firstPos > 12) return std::nullopt;

    std::int64_t s = 12LL * n + 10 * adjacent + 20 * g;
    if (firstPos == 0) s += 10;
    if (n <= 3 && g + (firstPos == 0 ? 1 : 0) >= n) s += 8;
    switch (kind) {
    case Kind::wholeWord: s += 80 + std::min<std::int64_t>(2 * firstPos, 80); break;
    case Kind::wordPrefix: s += 40 + std::min<std::int64_t>(2 * firstPos, 60); break;
    case Kind::contiguous: s += 5 + std::min<std::int64_t>(firstPos, 20); break;
    case Kind::subsequence: break;
    }
    s -= 3 * gapSum + 5 * breaks + firstPos * (n < 3 ? 1 : 3) + std::max<std::int64_t>(span - n, 0) + (m - n) / 8;
    if (s < 3LL * n) return std::nullopt;
    return int(s);
}

} // namespace

std::optional<int> score(std::string_view query, std::string_view name) {
    const int n = int(query.size()), m = int(name.size());
    if (n == 0) return 0;
    if (m < n || m > int(maxLength)) return std::nullopt;
    switch ((m + 15) / 16) {
    case 1: return scoreIn<1>(query, name.data(), m);
    case 2: return scoreIn<2>(query, name.data(), m);
    case 3: return scoreIn<3>(query, name.data(), m);
    default: return scoreIn<4>(query, name.data(), m);
    }
}

} // namespace ShortNameScorer
