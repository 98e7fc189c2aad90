#include "Halden/Menu/MenuModel.h"

namespace MenuModel {

std::optional<MenuEntry> keyboardLayerItem(const MenuState::Keyboard& keyboard) {
    if (!keyboard.layer || keyboard.layerNames.size() < 2) return std::nullopt;
    MenuEntry parent = MenuEntry::item(QStringLiteral("Keyboard Layer"), {});
    for (const QString& name : keyboard.layerNames) {
        MenuEntry layer = MenuEntry::item(name, QStringLiteral("switchKeyboardLayer"));
        layer.representedObject = name;
        layer.checked = name == *keyboard.layer;
        parent.submenu.append(layer);
    }
    return parent;
}

QList<MenuEntry> build(const MenuState& state) {
    MenuEntry palette = MenuEntry::item(QStringLiteral("Open Command Palette"), QStringLiteral("openCommandPalette"));
    palette.shortcutText = state.paletteShortcut.value_or(QString());
    QList<MenuEntry> menu{palette, MenuEntry::separator()};
    for (const MenuEntry& entry : state.status) menu << entry << MenuEntry::separator();
    if (!state.accessibilityGranted) {
        MenuEntry grant = MenuEntry::item(QStringLiteral("Grant Accessibility Permission"), QStringLiteral("openAccessibilitySettings"));
        grant.toolTip = QStringLiteral("Quorlin reads and sends keys through the X display's XTEST extension, which is not available here.");
        menu << grant << MenuEntry::separator();
    }
    for (const MenuEntry& module : state.modules) menu << module << MenuEntry::separator();
    if (state.keyboard) {
        MenuEntry reload = MenuEntry::item(QStringLiteral("Reload Keyboard"), QStringLiteral("reloadKeyboard"));
        reload.toolTip = QStringLiteral("Restarts Kanata so it picks up newly connected keyboards, and restarts Espanso if it runs.");
        menu << reload;
        if (auto layers = keyboardLayerItem(*state.keyboard)) menu << *layers;
        menu << MenuEntry::separator();
    }
    MenuEntry settings = MenuEntry::item(QStringLiteral("Settings..."), QStringLiteral("showPreferences"));
    settings.shortcutText = state.settingsShortcut.value_or(QString());
    menu << settings << MenuEntry::item(QStringLiteral("Check for Updates..."), QStringLiteral("checkForUpdates"));
    if (state.feedbackAvailable) menu << MenuEntry::item(QStringLiteral("Send Feedback..."), QStringLiteral("sendFeedback"));
    menu << MenuEntry::item(QStringLiteral("About Quorlin"), QStringLiteral("showAbout")) << MenuEntry::separator();
    menu << MenuEntry::item(QStringLiteral("Quit Quorlin"), QStringLiteral("quit"));
    return menu;
}

} // namespace MenuModel
