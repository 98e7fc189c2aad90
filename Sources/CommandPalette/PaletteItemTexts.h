#pragma once

#include "CommandPalette/FuzzyMatcher.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QList>

#include <optional>
#include <string>
#include <vector>

// An item's texts lower-cased once for ASCII queries, with a mask of the characters they hold: a keystroke turns
// most items away by the mask and scores the rest without converting their strings again.
struct PaletteItemText {
    std::string title;
    std::string alias; // empty: none
    std::string normalisedAlias; // the alias with its runs of whitespace made one space and trimmed
    std::vector<std::string> keywords;
    quint64 mask = 0;
    bool ascii = false; // false: some text is not ASCII and the item is matched through its strings
};

// What a scan reads of every item, packed (the item's texts and the item itself are read only where these pass):
// its texts' characters and whether it is a clipboard row.
struct PaletteItemKey {
    quint64 mask = 0;
    bool ascii = false;
    bool clipboard = false;
};

// The texts of a list and their keys, in the list's order.
struct PaletteItemTable {
    std::vector<PaletteItemText> texts;
    std::vector<PaletteItemKey> keys;
};

namespace PaletteItemTexts {
std::vector<PaletteItemText> make(const QList<CommandItem>& items);
PaletteItemTable table(const QList<CommandItem>& items);
// One bit per character class (the low six bits of a lower-cased ASCII character).
quint64 mask(std::string_view lowered);
// False only when no text of the item holds the query's characters in order. `query` is ASCII.
bool canMatch(const FuzzyMatcher::PreparedQuery& query, quint64 queryMask, const PaletteItemText& text);
// The best of the title's and alias's scores and the best keyword's score less 30, as for the item's strings.
std::optional<int> score(const FuzzyMatcher::PreparedQuery& query, const PaletteItemText& text);
// `canMatch` and `score` in one pass over the texts.
struct Match {
    bool possible = false;
    std::optional<int> score;
};
Match match(const FuzzyMatcher::PreparedQuery& query, quint64 queryMask, const PaletteItemText& text);
// `match` for a text whose mask holds the query's.
Match matchTexts(const FuzzyMatcher::PreparedQuery& query, const PaletteItemText& text);
} // namespace PaletteItemTexts
