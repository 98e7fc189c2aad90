#include "Halden/Settings/Modes/ModesPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text modesRows[] = {
    {"modes.add", "Add Mode", "Switch layers and mouse profiles per app.", SettingsSections::modes, "square.3.layers.3d", "add mode modes per app application keyboard layer kanata mouse profile switch no modes yet"},
    {"modes.defaultMouseProfile", "Default Mouse Profile", "Used while no mode is active.", SettingsSections::modes, "computermouse", "default mouse profile no mode active"},
};
// clang-format on

} // namespace

// Its rows, and a row per stored mode by its name.
QList<SettingsSearchResult> ModesPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(modesRows);
    for (const AppMode& mode : config.modes.modes) {
        SettingsSearchResult r;
        r.id = QStringLiteral("modes.mode.") + mode.id.toString(QUuid::WithoutBraces);
        r.title = mode.name;
        r.iconSystemName = QStringLiteral("square.3.layers.3d");
        r.keywords = QStringLiteral("mode");
        rows << r;
    }
    return rows;
}

SettingsPaneEntry ModesPane::entry() {
    return {SettingsSections::modes, "Modes", "square.3.layers.3d", "modes", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) { return new ModesPane(c.configManager); },
            ModesPane::searchRows};
}
