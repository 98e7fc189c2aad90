#include "Halden/Menu/MenuModel.h"

namespace MenuModel {

namespace {

QString orUnknown(const std::optional<QString>& time) { return time.value_or(QStringLiteral("--:--")); }

MenuEntry timerItem(const MenuState::Timer& timer) {
    MenuEntry parent;
    if (timer.countdownRunning) {
        parent.title = QStringLiteral("Timer: ") + orUnknown(timer.remaining) + QStringLiteral(" remaining");
        parent.submenu.append(MenuEntry::item(QStringLiteral("Cancel Timer"), QStringLiteral("cancelTimerFromMenu")));
    } else {
        parent.title = QStringLiteral("Stopwatch: ") + orUnknown(timer.elapsed);
        parent.submenu.append(MenuEntry::item(QStringLiteral("Stop and Copy Time"), QStringLiteral("cancelTimerFromMenu")));
    }
    return parent;
}

} // namespace

MenuEntry tasksItem(const MenuState::Tasks& tasks) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Tasks"), {});
    MenuEntry indicator = MenuEntry::item(QStringLiteral("Show Task Indicator"), QStringLiteral("toggleTaskIndicator"));
    indicator.checked = tasks.showOverlay;
    parent.submenu = {indicator,
                      MenuEntry::item(QStringLiteral("Add Task..."), QStringLiteral("openCommandPalette")),
                      MenuEntry::item(QStringLiteral("View Today's Tasks..."), QStringLiteral("showTodayTasks")),
                      MenuEntry::separator(),
                      MenuEntry::item(QStringLiteral("Task Settings..."), QStringLiteral("showTaskSettings"))};
    return parent;
}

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
    if (state.timer) menu << timerItem(*state.timer) << MenuEntry::separator();
    if (state.dictationRecording)
        menu << MenuEntry::item(QStringLiteral("Stop Dictation"), QStringLiteral("stopDictation")) << MenuEntry::separator();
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
