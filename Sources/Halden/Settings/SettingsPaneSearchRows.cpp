/*
 * Turns the panes' fixed tables and the configured shortcuts into rows for the settings search.
 * `all` walks the pane entries and calls each listed pane's own row function; the other functions
 * are the building blocks such functions can use. Nothing is kept between calls, so the rows
 * follow the configuration passed in.
 */
#include "Halden/Settings/SettingsPaneSearchRows.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace SettingsPaneSearchRows {

SettingsSearchResult row(const Text& t) {
    SettingsSearchResult r;
    // Ids, symbols and keywords are read as Latin-1, titles and subtitles as UTF-8, so accented or
    // other non-ASCII text belongs only in the latter two.
    r.id = QString::fromLatin1(t.id);
    r.title = QString::fromUtf8(t.title);
    if (t.subtitle) r.subtitle = QString::fromUtf8(t.subtitle);
    r.section = t.section;
    r.iconSystemName = QString::fromLatin1(t.symbol);
    r.keywords = QString::fromLatin1(t.keywords);
    return r;
}

QList<SettingsSearchResult> all(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides) {
    QList<SettingsSearchResult> rows;
    for (const SettingsPaneEntry& entry : SettingsPanes::entries()) {
        // An entry without a row function is skipped before the call below, since calling an empty
        // `std::function` throws.
        if (!entry.searchRows || !SettingsSections::isListed(entry.section, config)) continue;
        // Taken by value because the section is overwritten before the row is added.
        for (SettingsSearchResult r : entry.searchRows(config, shortcutOverrides)) {
            r.section = entry.section; // a pane's rows lead to its own pane
            rows << r;
        }
    }
    return rows;
}

SettingsSearchResult shortcutRow(const QString& id, const QString& title, SettingsSection section, const QString& icon,
                                 quint16 keyCode, ModifierSet modifiers, const QString& words) {
    SettingsSearchResult r;
    r.id = id;
    r.title = title;
    r.section = section;
    r.iconSystemName = icon;
    // May be unset, when the key has no name and there are no modifiers; the row then has no
    // subtitle.
    r.subtitle = SettingsSearchIndex::shortcutHint(keyCode, modifiers);
    r.keywords = SettingsSearchIndex::shortcutKeywords(keyCode, modifiers);
    // The space goes in only between two non-empty parts: "shift k" and "open" give "shift k
    // open", while empty keywords give just "open".
    if (!words.isEmpty()) r.keywords += (r.keywords.isEmpty() ? QString() : QStringLiteral(" ")) + words;
    r.rawKeyCode = keyCode;
    r.rawModifiers = modifiers;
    return r;
}

QList<ApplicationShortcut> applicationShortcuts(const HaldenConfig& config) {
    const GeneralConfig& g = config.general;
    // Key and modifiers fall back to their defaults separately, so a configuration that sets only
    // the key keeps the default modifiers.
    return {
        {"palette", "Toggle Command Palette", "command", g.paletteShortcutKeyCode.value_or(GeneralConfig::defaultPaletteShortcutKeyCode),
         g.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers),
         "command palette search launcher open toggle shortcut hotkey"},
        {"settings", "Open Quorlin Settings", "gearshape", g.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
         g.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers), "open settings preferences shortcut hotkey"},
    };
}

QList<SettingsSearchResult> shortcutNames(const HaldenConfig& config, ShortcutCategory category, const QString& idPrefix,
                                          SettingsSection section, const QString& keywords, const std::optional<QString>& module) {
    QList<EditableShortcutEntry> listed;
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(config))
        if (e.category == category && (!module || e.module == *module)) listed << e;
    // Folding comes after the filter, so a numbered group is made only from entries of the wanted
    // category and module.
    const FoldedShortcuts folded = FoldedShortcuts::fold(listed);
    const QString words = QStringLiteral("shortcut shortcuts ") + keywords;
    QList<SettingsSearchResult> rows;
    // These rows carry a name but no key code, so a search by key combination does not return
    // them.
    auto add = [&](const QString& id, const QString& title) {
        SettingsSearchResult r;
        r.id = idPrefix + id;
        r.title = title;
        r.section = section;
        r.iconSystemName = ShortcutCategories::symbolName(category);
        r.keywords = words;
        rows << r;
    };
    // Single shortcuts come first and the numbered groups after them, whatever their order in the
    // defaults.
    for (const EditableShortcutEntry& e : folded.singles) add(e.id, e.action);
    for (const NumberedGroup& group : folded.groups) add(group.id, group.actionLabel);
    return rows;
}

} // namespace SettingsPaneSearchRows
