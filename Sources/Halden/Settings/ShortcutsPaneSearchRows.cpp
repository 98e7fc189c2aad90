#include "Halden/Settings/ShortcutExplorerView.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

// A row per shortcut of the list (the catalogue with the user's changes; families as one row), found by its
// combination when it has one, and the palette and settings combinations at its top.
QList<SettingsSearchResult> ShortcutsPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides) {
    using S = SettingsSection;
    QList<SettingsSearchResult> rows;
    for (const SettingsPaneSearchRows::ApplicationShortcut& r : SettingsPaneSearchRows::applicationShortcuts(config))
        rows << SettingsPaneSearchRows::shortcutRow(QStringLiteral("shortcut.general.") + QLatin1String(r.id), QString::fromLatin1(r.title),
                                                    S::shortcuts, QString::fromLatin1(r.icon), r.keyCode, r.modifiers,
                                                    QString::fromLatin1(r.words));
    const QList<EditableShortcutEntry> entries = applyShortcutOverrides(EditableShortcutEntry::allDefaults(config), shortcutOverrides);
    const FoldedShortcuts folded = FoldedShortcuts::fold(entries);
    for (const EditableShortcutEntry& e : folded.singles) {
        const QString words = (e.module + u' ' + ShortcutCategories::title(e.category)).toLower();
        const QString icon = ShortcutCategories::symbolName(e.category);
        if (e.keyCode) {
            rows << SettingsPaneSearchRows::shortcutRow(QStringLiteral("shortcut.") + e.id, e.action, S::shortcuts, icon, *e.keyCode,
                                                        e.modifiers, words);
        } else { // unbound: found by its name, not by a combination
            SettingsSearchResult r;
            r.id = QStringLiteral("shortcut.") + e.id;
            r.title = e.action;
            r.section = S::shortcuts;
            r.iconSystemName = icon;
            r.keywords = words;
            rows << r;
        }
    }
    // A numbered family reads as one row ("Paste Entry #N"), as the list shows it, found by each member's combination.
    for (const NumberedGroup& group : folded.groups) {
        SettingsSearchResult r;
        r.id = QStringLiteral("shortcut.") + group.id;
        r.title = group.actionLabel;
        r.section = S::shortcuts;
        r.iconSystemName = QStringLiteral("command");
        r.keywords = group.module.toLower();
        for (const EditableShortcutEntry& e : entries)
            if (e.keyCode && group.memberIds.contains(e.id)) r.memberCombinations.append({*e.keyCode, e.modifiers});
        if (!r.memberCombinations.isEmpty()) { // "Ctrl+Super+1–9", as the list's recorder shows it
            const ModifierSet modifiers = r.memberCombinations.first().second;
            r.subtitle = (ShortcutText::modifierWords(modifiers.sideNormalized().abstractTypes()) << QStringLiteral("1–9"))
                             .join(ShortcutText::separator);
        }
        rows << r;
    }
    return rows;
}
