/*
 * Supplies what the settings window needs to know about the Mouse pane without building it: the
 * texts under which its rows are found in a search, and the entry that describes the pane and
 * creates it on request. entry() hands over searchRows() as a function, so the two must keep
 * matching signatures.
 */
#include "Halden/Settings/Mouse/MousePane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text mouseRows[] = {
    {"mouse.supported", "Supported Mice", nullptr, SettingsSections::mouse, "computermouse", "supported mice mouse gaming redragon m801 usb connected device"},
    {"mouse.profiles", "Profiles", nullptr, SettingsSections::mouse, "square.stack", "onboard profiles profile tabs make active switch"},
    {"mouse.profileName", "Profile Name", nullptr, SettingsSections::mouse, "character.cursor.ibeam", "profile name rename"},
    {"mouse.buttons", "Buttons", nullptr, SettingsSections::mouse, "computermouse", "buttons left button right button wheel click middle button button 4 button 5 button 6 button 7 button 8 button 9 wheel up wheel down side back forward remap action key"},
    {"mouse.dpi", "DPI Stages", nullptr, SettingsSections::mouse, "speedometer", "dpi stages stage 1 stage 2 stage 3 stage 4 stage 5 stage 6 stage 7 stage 8 sensitivity cpi pointer speed"},
    {"mouse.polling", "Polling Rate", nullptr, SettingsSections::mouse, "waveform", "polling rate hz report rate"},
    {"mouse.lighting", "Lighting", nullptr, SettingsSections::mouse, "lightbulb", "lighting light led rgb colour color effect steady breathing flashing rainbow wave"},
    {"mouse.apply", "Apply", "Apply writes the profile to the mouse.", SettingsSections::mouse, "square.and.arrow.down", "apply write save profile to mouse unsaved changes revert"},
};
// clang-format on

} // namespace

// Both parameters are unused, so the rows are the same for every configuration and set of
// shortcuts, with or without a mouse connected. They stay in the signature because entry() passes
// this function on.
QList<SettingsSearchResult> MousePane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(mouseRows);
}

// The values are matched by position, so their order matters. The lambda creates a new pane on
// each call and gives it no parent, which leaves ownership to the caller.
SettingsPaneEntry MousePane::entry() {
    return {SettingsSections::mouse, "Mouse", "computermouse", "mouse", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) { return new MousePane(c.configManager); },
            MousePane::searchRows};
}
