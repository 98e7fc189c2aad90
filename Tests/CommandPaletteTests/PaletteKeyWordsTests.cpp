#include "CommandPalette/PaletteKeyWords.h"

#include <gtest/gtest.h>

namespace {

// Glyph hints and hints already in words both become one badge per key.
TEST(PaletteKeyWords, GlyphAndWordHintsGiveOneBadgePerKey) {
    const struct {
        const char* hint;
        QStringList words;
    } cases[] = {
        {"⌃⌥⌘K", {"Ctrl", "Alt", "Super", "K"}},
        {"⌥1", {"Alt", "1"}},
        {"Ctrl+Alt+K", {"Ctrl", "Alt", "K"}},
        {"Alt+Super+,", {"Alt", "Super", ","}},
        {"Ctrl++", {"Ctrl", "+"}},
        {"+", {"+"}},
        {"F5", {"F5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PaletteKeyWords::badgeWords(QString::fromUtf8(c.hint)), c.words) << c.hint;
}

} // namespace
