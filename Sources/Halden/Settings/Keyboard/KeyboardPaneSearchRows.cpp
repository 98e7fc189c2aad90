#include "Halden/Settings/Keyboard/KeyboardPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text keyboardRows[] = {
    {"keyboard.layout", "Keyboard Layout", nullptr, S::keyboard, "keyboard", "keyboard layout kanata key mapping remap keys layers home row modifiers"},
    {"keyboard.pro", "Pro Layout", nullptr, S::keyboard, "keyboard", "pro layout home row modifiers more layers"},
    {"keyboard.fallback", "Fallback", nullptr, S::keyboard, "keyboard", "fallback double-tap right shift escape"},
    {"keyboard.checks", "Kanata Checks", nullptr, S::keyboard, "checkmark.circle", "kanata checks setup input group uinput permissions diagnose"},
    {"keyboard.espanso", "Text Expansion", nullptr, S::keyboard, "text.cursor", "espanso text expansion snippets replace"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> KeyboardPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(keyboardRows);
}
