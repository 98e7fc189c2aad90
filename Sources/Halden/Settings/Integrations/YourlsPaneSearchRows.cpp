/*
 * Supplies the YOURLS section's search rows and its settings window entry. Besides the pane's
 * factory and searchRows, the entry carries a function that returns the section's one editable
 * shortcut.
 */
#include "Halden/Settings/Integrations/YourlsPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text yourlsRows[] = {
    {"yourls.baseURL", "Base URL", nullptr, SettingsSections::yourls, "link", "yourls base url address short link shortener server"},
    {"yourls.signature", "API Signature", nullptr, SettingsSections::yourls, "key.fill", "yourls api signature secret token keyring"},
    {"yourls.connection", "Connection", nullptr, SettingsSections::yourls, "checkmark.circle", "yourls connection test save connected"},
    {"yourls.shorten", "Shorten Selected URL", nullptr, SettingsSections::yourls, "link", "yourls shorten selected url shortcut shortcuts"},
};
// clang-format on

} // namespace

// The table is fixed, so neither the configuration nor the shortcut overrides affect the result.
QList<SettingsSearchResult> YourlsPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(yourlsRows);
}

SettingsPaneEntry YourlsPane::entry() {
    return {SettingsSections::yourls, "YOURLS", "link", "yourls", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The module is looked up when the pane is built, not when the entry is made. The
                // pane copes with getting none: it then reports the integration as unavailable.
                return new YourlsPane(c.configManager, SettingsModules::shared().get<YourlsModule>(QStringLiteral("yourls")));
            },
            YourlsPane::searchRows,
            [] {
                // The category and the "YOURLS" name are the same pair the pane passes to its
                // PaneShortcutsSection, and the title repeats that of the "yourls.shorten" search
                // row. Change them together.
                return QList<EditableShortcutEntry>{{QStringLiteral("yourls.shortenSelectedURL"), ShortcutCategory::integrations,
                                                     QStringLiteral("YOURLS"), QStringLiteral("Shorten Selected URL"), 32,
                                                     ModifierSet::control | ModifierSet::option,
                                                     ModifierMatchStrategy::sideAgnostic, std::nullopt, true}};
            }};
}
