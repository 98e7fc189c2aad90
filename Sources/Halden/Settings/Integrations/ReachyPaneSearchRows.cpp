#include "Halden/Settings/Integrations/ReachyPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text reachyRows[] = {
    {"reachy.url", "Agent URL", nullptr, S::reachy, "link", "reachy agent url address robot"},
    {"reachy.connection", "Connection", nullptr, S::reachy, "checkmark.circle", "reachy connection test health voice"},
    {"reachy.music", "Music on this computer", nullptr, S::reachy, "speaker.wave.2", "reachy music volume lower while talking"},
    {"reachy.behavior", "While Reachy Is Talking", nullptr, S::reachy, "speaker.wave.2", "reachy talking lower volume none"},
    {"reachy.ceiling", "Volume Ceiling", nullptr, S::reachy, "speaker.wave.2", "reachy volume ceiling percent"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> ReachyPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(reachyRows);
}
