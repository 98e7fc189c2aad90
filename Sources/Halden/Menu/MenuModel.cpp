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

MenuEntry displaysItem(const MenuState::Displays& displays) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Displays"), {});
    if (!displays.profiles.isEmpty()) {
        MenuEntry apply = MenuEntry::item(QStringLiteral("Apply Profile"), {});
        for (const auto& [id, name] : displays.profiles) {
            MenuEntry profile = MenuEntry::item(name, QStringLiteral("applyDisplayProfile"));
            profile.representedObject = id;
            apply.submenu.append(profile);
        }
        parent.submenu.append(apply);
    }
    if (displays.schedulingEnabled) {
        parent.submenu.append(MenuEntry::separator());
        MenuEntry status = MenuEntry::item(displays.isPaused ? QStringLiteral("Scheduled Profile Changes: Paused")
                                                             : QStringLiteral("Scheduled Profile Changes: On"),
                                           {});
        status.enabled = false;
        status.checked = !displays.isPaused;
        parent.submenu.append(status);
        if (displays.isPaused) {
            parent.submenu.append(MenuEntry::item(QStringLiteral("Resume Scheduled Changes"), QStringLiteral("resumeBetterDisplay")));
        } else {
            const QList<std::pair<QString, int>> pauses{{QStringLiteral("Pause for 30 Minutes"), 30},
                                                        {QStringLiteral("Pause for 1 Hour"), 60},
                                                        {QStringLiteral("Pause for 2 Hours"), 120},
                                                        {QStringLiteral("Pause Until Manually Resumed"), 0}};
            for (const auto& [title, minutes] : pauses) {
                MenuEntry pause = MenuEntry::item(title, QStringLiteral("pauseBetterDisplay"));
                pause.tag = minutes;
                parent.submenu.append(pause);
            }
        }
    }
    parent.submenu.append(MenuEntry::separator());
    parent.submenu.append(MenuEntry::item(QStringLiteral("Display Settings..."), QStringLiteral("showDisplaySettings")));
    return parent;
}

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

MenuEntry routineItem(const MenuState::Routine& routine) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Routine"), {});
    MenuEntry status = MenuEntry::item(routine.statusLine, {});
    status.enabled = false;
    parent.submenu = {status, MenuEntry::separator(),
                      MenuEntry::item(QStringLiteral("Take Break Now"), QStringLiteral("takeRoutineBreak"))};
    if (routine.isPaused) {
        parent.submenu.append(MenuEntry::item(QStringLiteral("Resume"), QStringLiteral("resumeRoutine")));
    } else {
        MenuEntry pause = MenuEntry::item(QStringLiteral("Pause\u2026"), {});
        for (int i = 0; i < routinePauseTitles().size(); ++i) {
            MenuEntry choice = MenuEntry::item(routinePauseTitles()[i], QStringLiteral("pauseRoutine"));
            choice.tag = i;
            pause.submenu.append(choice);
        }
        parent.submenu.append(pause);
    }
    parent.submenu.append(MenuEntry::separator());
    MenuEntry summary = MenuEntry::item(routine.todaySummary, {});
    summary.enabled = false;
    parent.submenu.append(summary);
    parent.submenu.append(MenuEntry::item(QStringLiteral("Routine Settings..."), QStringLiteral("showRoutineSettings")));
    return parent;
}

} // namespace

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
    if (state.displays) menu << displaysItem(*state.displays) << MenuEntry::separator();
    if (state.tasks) menu << tasksItem(*state.tasks) << MenuEntry::separator();
    if (state.routine) menu << routineItem(*state.routine) << MenuEntry::separator();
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

QString pauseConfirmation(int minutes) {
    if (minutes <= 0) return QStringLiteral("Paused until resumed");
    if (minutes < 60) return QStringLiteral("Paused for %1min").arg(minutes);
    return QStringLiteral("Paused for %1h").arg(minutes / 60);
}

const QStringList& routinePauseTitles() {
    static const QStringList titles{QStringLiteral("1 Hour"), QStringLiteral("3 Hours"), QStringLiteral("Rest of Today")};
    return titles;
}

} // namespace MenuModel
