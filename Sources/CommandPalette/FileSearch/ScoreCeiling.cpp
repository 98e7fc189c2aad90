#include "CommandPalette/FileSearch/ScoreCeiling.h"

#include <algorithm>
#include <limits>

namespace {

// With a query characters, position l of the first match, g matched characters after a separator, t of the a - 1
// neighbouring pairs matched side by side, u characters skipped and v breaks, a score is
// 12a + 10t + 20g + 10[l = 0] + 8[a <= 3 and g + [l = 0] >= a] + kind bonus - 3u - 5v - l·(a < 3 ? 1 : 3) - skipped
// span - a length penalty (never below 0). The bounds below take the best case of each kind.
int ceilingOf(int a, bool firstStarts, bool pairs, int starts) {
    constexpr int none = std::numeric_limits<int>::min();
    const int perPosition = a < 3 ? 1 : 3;
    int best = none;
    if (firstStarts && pairs) {
        // Whole word (the word prefix scores less): a run at a word start; g is at least 2. The start bonus 2l
        // outgrows the position cost only for short queries, up to 40 at l = 40.
        const int g = std::max(starts + 1, 2);
        best = std::max(best, 22 * a - 10 + 20 * g + (a <= 3 ? 8 : 0) + 80 + (a < 3 ? 40 : 10));
    }
    if (pairs) {
        // A run inside a word: l >= 1 (the start of a name starts a word), g = 0.
        best = std::max(best, 22 * a - 10 + 5 + (a < 3 ? 0 : -2));
    }
    if (a >= 2) {
        // Scattered: at least one break of at least one skipped character, so t <= a - 2, u >= 1, v >= 1.
        // The first character matched at the start of the name (a word start, not after a separator)...
        if (firstStarts) best = std::max(best, 22 * a - 29 + 10 + 20 * starts + (a <= 3 && starts + 1 >= a ? 8 : 0));
        // ... or later, where it may follow a separator only if it starts a word.
        const int g = starts + (firstStarts ? 1 : 0);
        best = std::max(best, 22 * a - 29 + 20 * g + (a <= 3 && g >= a ? 8 : 0) - perPosition);
    }
    return best;
}

} // namespace

ScoreCeiling::ScoreCeiling(std::string_view token) : m_length(int(token.size())), m_table(std::size_t(4 * std::max(m_length, 1))) {
    for (int f = 0; f < 2; ++f)
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < std::max(m_length, 1); ++s) m_table[std::size_t((f * 2 + p) * std::max(m_length, 1) + s)] = ceilingOf(m_length, f, p, s);
}

int ScoreCeiling::at(bool firstStarts, bool pairs, int starts) const {
    return m_table[std::size_t((int(firstStarts) * 2 + int(pairs)) * std::max(m_length, 1) + starts)];
}

int ScoreCeiling::startsNeeded(bool firstStarts, bool pairs, int score) const {
    for (int s = 0; s < std::max(m_length, 1); ++s)
        if (at(firstStarts, pairs, s) >= score) return s;
    return m_length;
}
