#include "Halden/Settings/Features/TextCleanupPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text cleanupRows[] = {
    {"textCleanup.quotes", "Straighten Quotes", "Curly quotes and apostrophes become straight ones.", S::textCleanup, "textformat.abc", "straighten quotes curly smart apostrophes"},
    {"textCleanup.dashes", "Normalize Dashes", "En dashes, em dashes and the minus sign become a hyphen.", S::textCleanup, "minus", "normalize dashes en em dash minus hyphen"},
    {"textCleanup.ellipsis", "Expand Ellipsis", "The ellipsis character becomes three periods.", S::textCleanup, "ellipsis", "expand ellipsis three periods dots"},
    {"textCleanup.invisible", "Remove Invisible Characters", "Zero-width joiners and bidirectional control marks.", S::textCleanup, "eye.slash", "remove invisible characters zero-width hidden bidirectional marks"},
    {"textCleanup.moreRules", "More Rules", nullptr, S::textCleanup, "list.bullet", "more rules spacing trim lines line endings control characters"},
    {"textCleanup.spacing", "Normalize Spacing", "Non-breaking and exotic spaces become single spaces.", S::textCleanup, "arrow.left.and.right", "normalize spacing spaces non-breaking nbsp"},
    {"textCleanup.trimLines", "Trim Lines", "Remove trailing whitespace from every line.", S::textCleanup, "text.alignleft", "trim lines trailing whitespace"},
    {"textCleanup.lineEndings", "Normalize Line Endings", "Convert CRLF and CR line endings to LF.", S::textCleanup, "return", "normalize line endings crlf cr lf newlines"},
    {"textCleanup.controlCharacters", "Strip Control Characters", "Remove stray control codes, keeping tabs and newlines.", S::textCleanup, "escape", "strip control characters codes"},
    {"textCleanup.cleanNow", "Clean Now", "Clean the text currently on the clipboard.", S::textCleanup, "doc.on.clipboard", "clean now clipboard text run"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TextCleanupPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(cleanupRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::integrations, QStringLiteral("textCleanup.shortcut."),
                                                 S::textCleanup, QStringLiteral("text cleanup"), QStringLiteral("Text Cleanup"));
}
