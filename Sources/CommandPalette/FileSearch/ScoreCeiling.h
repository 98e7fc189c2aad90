#pragma once

#include <string_view>
#include <vector>

// The highest fuzzy score a name can reach for one lower-cased ASCII query token, from what the index's bit table
// tells of the name without reading it: whether the token's first character starts one of the name's words
// (`firstStarts`), whether the name holds the buckets of all pairs of neighbouring token characters (`pairs`: the
// token may occur as a run in it), and how many of the token's other characters start a word of the name
// (`starts`, counted per position). A name below the score a query needs can be passed over unread.
class ScoreCeiling {
public:
    explicit ScoreCeiling(std::string_view token);
    int length() const { return m_length; }
    // `starts` lies in [0, length - 1]; the ceiling grows with it.
    int at(bool firstStarts, bool pairs, int starts) const;
    // The fewest `starts` with a ceiling of at least `score`; length() when there are none.
    int startsNeeded(bool firstStarts, bool pairs, int score) const;

private:
    int m_length;
    std::vector<int> m_table; // [firstStarts][pairs][starts]
};
