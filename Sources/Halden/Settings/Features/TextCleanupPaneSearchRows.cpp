/*
 * Registers Text Cleanup with the settings window and supplies its search results. entry() bundles
 * the section's id, title and sidebar group with three callables: one creates the pane, one is
 * searchRows(), and one lists the editable shortcuts. The pane and the shortcut list are thus made
 * when their callable runs, not when the entry is built. The search rows join two fixed tables
 * with rows derived from the shortcuts.
 */
#include "Halden/Settings/Features/TextCleanupPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "WritingTools/TextCleanupModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
// The section as a whole, ahead of its single rules.
const SettingsPaneSearchRows::Text overviewRows[] = {
    {"textCleanup.rules", "Text Cleanup Rules", nullptr, SettingsSections::textCleanup, "wand.and.sparkles", "quotes dashes ellipsis spacing zero-width invisible control hidden characters sanitize"},
    {"textCleanup.clipboard", "Clean Clipboard or Selected Text", nullptr, SettingsSections::textCleanup, "wand.and.sparkles", "clipboard selection paste normalize sanitize strip"},
};
// The titles, subtitles and icons of the eight rules repeat those of the pane's own table, so a
// rule reworded there has to be reworded here as well. "More Rules" stands for the card itself and
// comes before the four rules that card holds.
const SettingsPaneSearchRows::Text cleanupRows[] = {
    {"textCleanup.quotes", "Straighten Quotes", "Curly quotes and apostrophes become straight ones.", SettingsSections::textCleanup, "textformat.abc", "straighten quotes curly smart apostrophes"},
    {"textCleanup.dashes", "Normalize Dashes", "En dashes, em dashes and the minus sign become a hyphen.", SettingsSections::textCleanup, "minus", "normalize dashes en em dash minus hyphen"},
    {"textCleanup.ellipsis", "Expand Ellipsis", "The ellipsis character becomes three periods.", SettingsSections::textCleanup, "ellipsis", "expand ellipsis three periods dots"},
    {"textCleanup.invisible", "Remove Invisible Characters", "Zero-width joiners and bidirectional control marks.", SettingsSections::textCleanup, "eye.slash", "remove invisible characters zero-width hidden bidirectional marks"},
    {"textCleanup.moreRules", "More Rules", nullptr, SettingsSections::textCleanup, "list.bullet", "more rules spacing trim lines line endings control characters"},
    {"textCleanup.spacing", "Normalize Spacing", "Non-breaking and exotic spaces become single spaces.", SettingsSections::textCleanup, "arrow.left.and.right", "normalize spacing spaces non-breaking nbsp"},
    {"textCleanup.trimLines", "Trim Lines", "Remove trailing whitespace from every line.", SettingsSections::textCleanup, "text.alignleft", "trim lines trailing whitespace"},
    {"textCleanup.lineEndings", "Normalize Line Endings", "Convert CRLF and CR line endings to LF.", SettingsSections::textCleanup, "return", "normalize line endings crlf cr lf newlines"},
    {"textCleanup.controlCharacters", "Strip Control Characters", "Remove stray control codes, keeping tabs and newlines.", SettingsSections::textCleanup, "escape", "strip control characters codes"},
    {"textCleanup.cleanNow", "Clean Now", "Clean the text currently on the clipboard.", SettingsSections::textCleanup, "doc.on.clipboard", "clean now clipboard text run"},
};
// clang-format on

} // namespace

// The overrides go unused, but the parameter has to stay: entry() hands this function over as it
// is, so its signature must fit the entry's field.
QList<SettingsSearchResult> TextCleanupPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // General rows come first, then the single rules, then the shortcuts. The integrations
    // category is not named after this section, so the call also passes the module name "Text
    // Cleanup", the same text the shortcuts carry in entry().
    return SettingsPaneSearchRows::rows(overviewRows) + SettingsPaneSearchRows::rows(cleanupRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::integrations, QStringLiteral("textCleanup.shortcut."),
                                                 SettingsSections::textCleanup, QStringLiteral("text cleanup"), QStringLiteral("Text Cleanup"));
}

// The values are given by position, so their order must follow the fields of SettingsPaneEntry.
SettingsPaneEntry TextCleanupPane::entry() {
    return {SettingsSections::textCleanup, "Text Cleanup", "wand.and.sparkles", "textCleanup", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The module is looked up by its id when the pane is created; the pane accepts a
                // null one and its button then does nothing. The pane is returned without a
                // parent, so the caller has to take ownership, and it keeps a reference to the
                // config manager, which must outlive it.
                return new TextCleanupPane(c.configManager, SettingsModules::shared().get<TextCleanupModule>(QStringLiteral("textCleanup")));
            },
            TextCleanupPane::searchRows,
            [] {
                // Shared by both shortcuts, so they can't end up under two different module names.
                const QString module = QStringLiteral("Text Cleanup");
                // Cleaning the selection comes with a key and three modifiers; cleaning the
                // clipboard has nullopt and an empty modifier set in those places, so it has no
                // preset combination.
                return QList<EditableShortcutEntry>{
                    {QStringLiteral("textCleanup.cleanSelection"), ShortcutCategory::integrations, module,
                     QStringLiteral("Clean Up Selected Text"), 8, ModifierSet::control | ModifierSet::option | ModifierSet::shift,
                     ModifierMatchStrategy::sideAgnostic, std::nullopt, true},
                    {QStringLiteral("textCleanup.cleanClipboard"), ShortcutCategory::integrations, module,
                     QStringLiteral("Clean Up Clipboard Text"), std::nullopt, ModifierSet(), ModifierMatchStrategy::sideAgnostic,
                     std::nullopt, true},
                };
            }};
}
