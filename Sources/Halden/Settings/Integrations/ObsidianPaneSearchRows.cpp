#include "Halden/Settings/Integrations/ObsidianPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text obsidianRows[] = {
    {"obsidian.cli", "Obsidian CLI", nullptr, S::obsidian, "terminal", "obsidian cli command line verified check content search"},
    {"obsidian.vault", "Preferred Vault", nullptr, S::obsidian, "books.vertical", "obsidian preferred vault active"},
    {"obsidian.quickCapture", "Quick Capture", nullptr, S::obsidian, "bolt.fill", "obsidian quick capture daily note ctrl enter"},
    {"obsidian.trigger", "Palette Trigger", nullptr, S::obsidian, "command", "obsidian palette trigger ob mode"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> ObsidianPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(obsidianRows);
}
