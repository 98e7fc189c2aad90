/*
 * Supplies the keyboard pane's place in the settings sidebar and the fixed rows through which
 * settings search finds it. entry() hands out searchRows as a function pointer, so the search can
 * list the rows without a pane being built.
 */
#include "Halden/Settings/Keyboard/KeyboardPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text keyboardRows[] = {
    {"keyboard.layout", "Keyboard Layout", nullptr, SettingsSections::keyboard, "keyboard", "keyboard layout kanata key mapping remap keys layers home row modifiers"},
    {"keyboard.pro", "Pro Layout", nullptr, SettingsSections::keyboard, "keyboard", "pro layout home row modifiers more layers"},
    {"keyboard.fallback", "Fallback", nullptr, SettingsSections::keyboard, "keyboard", "fallback double-tap right shift escape"},
    {"keyboard.checks", "Kanata Checks", nullptr, SettingsSections::keyboard, "checkmark.circle", "kanata checks setup input group uinput permissions diagnose"},
    {"keyboard.espanso", "Text Expansion", nullptr, SettingsSections::keyboard, "text.cursor", "espanso text expansion snippets replace"},
};
// clang-format on

} // namespace

// Both arguments are ignored: the rows are the same whatever the configuration or shortcuts hold.
QList<SettingsSearchResult> KeyboardPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(keyboardRows);
}

// The pane is built only when the lambda is called, and it then works on the shared Kanata and
// Espanso runtimes.
SettingsPaneEntry KeyboardPane::entry() {
    return {SettingsSections::keyboard, "Keyboard", "keyboard.fill", "keyboard", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext&) { return new KeyboardPane(KanataRuntime::shared(), EspansoRuntime::shared()); },
            KeyboardPane::searchRows};
}
