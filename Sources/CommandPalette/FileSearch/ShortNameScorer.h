#pragma once

#include <optional>
#include <string_view>

// The fuzzy score of a lower-cased ASCII query against a lower-cased ASCII name of at most 64 bytes, the same as
// FuzzyMatcher::scoreLowercasedAscii gives, worked out on bit masks of the name's positions (one mask per query
// character, one for word characters, one for separators) instead of walking the name once per step. Most file
// names are that short; the index scores longer ones with the matcher itself.
namespace ShortNameScorer {

inline constexpr std::size_t maxLength = 64;
// Bytes that must be readable from `name.data()`, past the name's end too: the name is read in 16-byte steps.
inline constexpr std::size_t readableBytes = 64;

std::optional<int> score(std::string_view query, std::string_view name);

} // namespace ShortNameScorer
