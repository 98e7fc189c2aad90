#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the menu shows at the moment it opens; parts whose state is absent are left out.
struct MenuState {
    struct Timer {
        bool countdownRunning = false;
        std::optional<QString> remaining; // formatted; none when unknown
        std::optional<QString> elapsed;   // formatted stopwatch time; none when unknown
    };
    struct Tasks {
        bool showOverlay = false;
    };
    struct Keyboard {
        std::optional<QString> layer;
        QStringList layerNames;
    };

    std::optional<Timer> timer;       // present while a countdown or the stopwatch runs
    bool dictationRecording = false;
    bool accessibilityGranted = true;
    // The tray entries of the enabled modules (the module table's rows, the task list's block), in table order;
    // each is followed by a separator.
    QList<MenuEntry> modules;
    std::optional<Keyboard> keyboard; // keyboard integration enabled
    bool feedbackAvailable = false;
    // The global combinations in force, as a person reads them; none leaves the item without one.
    std::optional<QString> paletteShortcut;
    std::optional<QString> settingsShortcut;
};

namespace MenuModel {

QList<MenuEntry> build(const MenuState& state);

// The task list's block: the indicator switch, adding, today's tasks and the settings.
MenuEntry tasksItem(const MenuState::Tasks& tasks);

// The item carrying the keyboard layers, when there are at least two and a current layer is known.
std::optional<MenuEntry> keyboardLayerItem(const MenuState::Keyboard& keyboard);

} // namespace MenuModel
