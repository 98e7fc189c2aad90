/*
 * Supplies the settings search with the entries that lead to the General section. A constant table
 * holds the fixed rows: an id, the shown texts, the section, an icon name and extra search words.
 * searchRows converts that table through SettingsPaneSearchRows and then adds one row for each
 * application shortcut found in the given configuration. The result is built anew on each call, so
 * the shortcut rows follow the configuration passed in, while the table rows do not depend on it.
 */
#include "Halden/Settings/GeneralPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text generalRows[] = {
    {"general.launchAtLogin", "Launch at Login", nullptr, S::general, "power", "login startup start up autostart boot session"},
    {"general.appearance", "Appearance", "Auto, Light or Dark", S::general, "circle.lefthalf.filled", "appearance theme dark light mode auto automatic colour color scheme night"},
    {"general.updates", "Check for Updates", nullptr, S::general, "arrow.down.circle", "updates update upgrade version new release package manager"},
    {"general.terminal", "Terminal", nullptr, S::general, "terminal", "terminal console shell default apps applications"},
    {"general.editor", "Editor", nullptr, S::general, "chevron.left.forwardslash.chevron.right", "editor text code default apps applications"},
    {"general.cheatSheet", "Cheat Sheet", "Show your shortcuts while a modifier key is held", S::general, "list.bullet.rectangle", "cheat sheet shortcuts overlay hold modifier help keys"},
    {"general.holdDelay", "Hold Delay", nullptr, S::general, "clock", "hold delay cheat sheet modifier seconds wait"},
    {"general.remoteControl", "Pass Keys to Remote Control Pages", nullptr, S::general, "display", "remote control desktop vnc rdp pass keys passthrough"},
    {"general.statistics", "Share Installation Statistics", nullptr, S::general, "chart.bar.xaxis", "installation statistics analytics telemetry share privacy"},
    {"general.privacy", "Privacy", nullptr, S::general, "hand.raised.square", "privacy data statistics policy"},
    {"general.accessibility", "Accessibility Permission", nullptr, S::general, "checkmark.circle", "accessibility permission xtest keys access"},
    {"general.about", "About", nullptr, S::general, "doc.text", "about version licenses credits"},
};
// clang-format on

} // namespace

// Its rows, then the palette and settings combinations, found by their keys too.
QList<SettingsSearchResult> GeneralPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // The fixed rows come first and keep their place ahead of the shortcuts. Shortcut ids get the
    // "general." prefix here because the table's ids already carry it, which gives both kinds the
    // same form. The shortcut overrides parameter has no name and plays no part in the result.
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(generalRows);
    for (const SettingsPaneSearchRows::ApplicationShortcut& r : SettingsPaneSearchRows::applicationShortcuts(config))
        rows << SettingsPaneSearchRows::shortcutRow(QStringLiteral("general.") + QLatin1String(r.id), QString::fromLatin1(r.title),
                                                    S::general, QString::fromLatin1(r.icon), r.keyCode, r.modifiers,
                                                    QString::fromLatin1(r.words));
    return rows;
}
