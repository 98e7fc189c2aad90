/*
 * Reads the general section key by key and writes it back the same way. The appearance comes from
 * its own key when present and otherwise from two older theme keys, which toJson leaves out. A new
 * setting has to be entered in both fromJson and toJson under the same name, or it is lost between
 * a save and the next load.
 */
#include "HaldenCore/Sections/GeneralConfig.h"

using namespace Qt::StringLiterals;

namespace {

// The appearance of a file written before "appearance" existed.
AppAppearance legacyAppearance(const Json::Object& o) {
    // Without a theme, or with "auto", the follow flag is not consulted at all.
    const std::optional<QString> theme = o.optional<QString>(u"theme"_s);
    if (!theme || *theme == u"auto"_s) return AppAppearance::automatic;
    // A mistyped flag counts as absent here rather than failing the section.
    const QJsonValue follow = o.raw().value(u"followSystemAppearance"_s);
    // Only an explicit false lets the theme name decide; a missing flag gives automatic too.
    if (!follow.isBool() || follow.toBool()) return AppAppearance::automatic;
    // With the flag false, "solarized-light" gives light and any name without "light" in lower
    // case gives dark.
    return theme->contains(u"light"_s) ? AppAppearance::light : AppAppearance::dark;
}

} // namespace

GeneralConfig GeneralConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    GeneralConfig c;
    o.read(u"launchAtLogin"_s, c.launchAtLogin);
    // Presence alone picks the branch, so a leftover theme does not override a stored appearance.
    if (o.has(u"appearance"_s))
        c.appearance = o[u"appearance"_s].as<AppAppearance>();
    else
        c.appearance = legacyAppearance(o);
    c.defaultBrowserBundleId = o.optional<QString>(u"defaultBrowserBundleId"_s);
    // An absent combination stays none; the default constants are not copied in, so a later save
    // does not record them as the user's choice.
    c.paletteShortcutKeyCode = o.optional<quint16>(u"paletteShortcutKeyCode"_s);
    c.paletteShortcutModifiers = o.optional<ModifierSet>(u"paletteShortcutModifiers"_s);
    c.settingsShortcutKeyCode = o.optional<quint16>(u"settingsShortcutKeyCode"_s);
    c.settingsShortcutModifiers = o.optional<ModifierSet>(u"settingsShortcutModifiers"_s);
    o.read(u"debugLogging"_s, c.debugLogging);
    o.read(u"enableCheatSheet"_s, c.enableCheatSheet);
    o.read(u"cheatSheetHoldDelay"_s, c.cheatSheetHoldDelay);
    o.read(u"enableFuzzyExplorer"_s, c.enableFuzzyExplorer);
    o.read(u"autoDeepFileSearchOnNoResults"_s, c.autoDeepFileSearchOnNoResults);
    o.read(u"enableAnalytics"_s, c.enableAnalytics);
    o.read(u"showAdvancedSettings"_s, c.showAdvancedSettings);
    o.read(u"rememberPalettePosition"_s, c.rememberPalettePosition);
    o.read(u"showAutocompleteHint"_s, c.showAutocompleteHint);
    o.read(u"remoteControlPassthrough"_s, c.remoteControlPassthrough);
    return c;
}

QJsonValue GeneralConfig::toJson() const {
    // The appearance is written unconditionally, so reading this output back no longer goes
    // through legacyAppearance.
    return Json::Writer()
        .set(u"launchAtLogin"_s, launchAtLogin)
        .set(u"appearance"_s, appearance)
        .set(u"defaultBrowserBundleId"_s, defaultBrowserBundleId)
        .set(u"paletteShortcutKeyCode"_s, paletteShortcutKeyCode)
        .set(u"paletteShortcutModifiers"_s, paletteShortcutModifiers)
        .set(u"settingsShortcutKeyCode"_s, settingsShortcutKeyCode)
        .set(u"settingsShortcutModifiers"_s, settingsShortcutModifiers)
        .set(u"debugLogging"_s, debugLogging)
        .set(u"enableCheatSheet"_s, enableCheatSheet)
        .set(u"cheatSheetHoldDelay"_s, cheatSheetHoldDelay)
        .set(u"enableFuzzyExplorer"_s, enableFuzzyExplorer)
        .set(u"autoDeepFileSearchOnNoResults"_s, autoDeepFileSearchOnNoResults)
        .set(u"enableAnalytics"_s, enableAnalytics)
        .set(u"showAdvancedSettings"_s, showAdvancedSettings)
        .set(u"rememberPalettePosition"_s, rememberPalettePosition)
        .set(u"showAutocompleteHint"_s, showAutocompleteHint)
        .set(u"remoteControlPassthrough"_s, remoteControlPassthrough);
}
