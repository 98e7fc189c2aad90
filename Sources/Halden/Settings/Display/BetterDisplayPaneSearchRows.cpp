/*
 * Supplies what the settings window needs to list, open and search the display pane. Search rows
 * come from two sources: a fixed table for the pane's own controls, and the profiles in the
 * configuration passed in. The registration record then bundles that search function with the
 * pane's builder and its gallery samples. No rows are kept between calls, so a renamed profile
 * appears under its new name at the next call.
 */
#include "Halden/Settings/Display/BetterDisplayPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text displayRows[] = {
    {"betterDisplay.status", "Display Control", nullptr, SettingsSections::betterDisplay, "display", "display control status check detected betterdisplay tool ddc ddcutil monitors backlight colour color ramps"},
    {"betterDisplay.profiles", "Profiles", nullptr, SettingsSections::betterDisplay, "display", "display profiles profile add brightness contrast night light night shift colour color temperature warm dark light appearance monitor ddc backlight gamma"},
    {"betterDisplay.schedule", "Schedule", nullptr, SettingsSections::betterDisplay, "calendar.badge.clock", "schedule schedules time day evening night apply profile add schedule no schedules yet"},
    {"betterDisplay.automatic", "Automatic Scheduling", "Apply profiles at their scheduled times", SettingsSections::betterDisplay, "clock.arrow.2.circlepath", "automatic scheduling auto apply profiles schedule pause"},
    {"betterDisplay.trigger", "Palette Trigger", nullptr, SettingsSections::betterDisplay, "text.cursor", "display palette trigger bd"},
};
// clang-format on

} // namespace

// Its rows, and a row per stored profile by its name.
QList<SettingsSearchResult> BetterDisplayPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // The fixed rows come first, then the profiles in their stored order.
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(displayRows);
    for (const DisplayProfile& profile : config.betterDisplay.profiles) {
        SettingsSearchResult r;
        // The prefix ends in a dot, so a profile's row cannot share an id with a fixed one: a
        // profile "day" becomes "betterDisplay.profile.day", while the table holds
        // "betterDisplay.profiles".
        r.id = QStringLiteral("betterDisplay.profile.") + profile.id;
        r.title = profile.name;
        // Only an empty icon name falls back to "display"; other names pass through unchecked.
        r.iconSystemName = profile.iconName.isEmpty() ? QStringLiteral("display") : profile.iconName;
        r.keywords = QStringLiteral("display profile");
        rows << r;
    }
    return rows;
}

SettingsPaneEntry BetterDisplayPane::entry() {
    return {SettingsSections::betterDisplay, "Display", "display", "betterDisplay", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) { return new BetterDisplayPane(c.configManager, BetterDisplayClient::shared()); },
            BetterDisplayPane::searchRows, {}, BetterDisplayPane::samples};
}
