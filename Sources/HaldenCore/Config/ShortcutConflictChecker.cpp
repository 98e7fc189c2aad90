/*
 * Finds which configured shortcut already uses a key combination. conflictName() walks the lists
 * in a fixed order and returns the first entry that clashes, testing each with shortcutsClash().
 * Entries without a key are passed over, but the palette and settings shortcuts count with their
 * defaults when unset, so a default is taken even if the configuration doesn't mention it.
 */
#include "HaldenCore/Config/ShortcutConflictChecker.h"

#include "HaldenCore/Config/HaldenConfig.h"

namespace ShortcutConflictChecker {

namespace {
constexpr ModifierSet webSiteDefaultModifiers{quint16(243)}; // Control, Option and Command
}

bool shortcutsClash(KeyCombination a, KeyCombination b) {
    return a.keyCode == b.keyCode && a.modifiers.sideNormalized().abstractTypes() == b.modifiers.sideNormalized().abstractTypes();
}

std::optional<QString> conflictName(quint16 keyCode, ModifierSet modifiers, const QString& excludingId,
                                    const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides) {
    const KeyCombination wanted{keyCode, modifiers};
    const auto clashes = [&](quint16 key, ModifierSet mods) { return shortcutsClash(wanted, {key, mods}); };

    for (const QList<AppLauncherBinding>* bindings : {&config.applicationLauncher.bindings, &config.finder.folderShortcuts}) {
        for (const AppLauncherBinding& b : *bindings) {
            // This asks whether a key is set, not what it is, so key code 0 still takes part.
            if (b.id == excludingId || !b.keyCode) continue;
            if (clashes(*b.keyCode, b.effectiveModifiers())) return b.displayName;
        }
    }
    for (const CustomAIAction& action : config.aiProcessing.customActions) {
        // An action needs both a key and modifiers to count; no default modifiers are filled in
        // here, unlike for web sites.
        if (action.id == excludingId || !action.keyCode || !action.modifiers) continue;
        if (clashes(*action.keyCode, *action.modifiers)) return action.displayName;
    }

    const GeneralConfig& general = config.general;
    struct General {
        const char* id;
        const char* name;
        quint16 keyCode;
        ModifierSet modifiers;
    };
    // The fallbacks match those in KeyboardShortcutProfile::current(), so both see the same
    // shortcuts. The ids are what a caller passes as excludingId to test either shortcut against
    // the rest.
    const General generalShortcuts[] = {
        {"general.palette", "Toggle Command Palette",
         general.paletteShortcutKeyCode.value_or(GeneralConfig::defaultPaletteShortcutKeyCode),
         general.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers)},
        {"general.settings", "Open Quorlin Settings",
         general.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
         general.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers)},
    };
    for (const General& g : generalShortcuts) {
        if (excludingId == QLatin1String(g.id)) continue;
        if (clashes(g.keyCode, g.modifiers)) return QString::fromUtf8(g.name);
    }

    for (const WebSearchSite& site : config.webSearch.sites) {
        if (site.id == excludingId || !site.keyCode) continue;
        // A site with a key but no modifiers is compared as if it had 243.
        if (clashes(*site.keyCode, site.modifiers.value_or(webSiteDefaultModifiers))) return site.displayName;
    }
    for (const ShortcutBinding& b : shortcutOverrides) {
        if (b.id == excludingId || !b.keyCode) continue;
        if (clashes(*b.keyCode, b.modifiers)) return b.displayName;
    }
    return std::nullopt;
}

} // namespace ShortcutConflictChecker
