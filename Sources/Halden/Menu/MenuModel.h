#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the menu shows at the moment it opens; parts whose state is absent are left out.
struct MenuState {
    struct Keyboard {
        std::optional<QString> layer;
        QStringList layerNames;
    };

    // The tray entries of modules with something running now (a timer, a dictation), above the permission prompt,
    // in table order; each is followed by a separator.
    QList<MenuEntry> status;
    bool accessibilityGranted = true;
    // The tray entries of the enabled modules, in table order; each is followed by a separator.
    QList<MenuEntry> modules;
    std::optional<Keyboard> keyboard; // keyboard integration enabled
    bool feedbackAvailable = false;
    // The global combinations in force, as a person reads them; none leaves the item without one.
    std::optional<QString> paletteShortcut;
    std::optional<QString> settingsShortcut;
};

namespace MenuModel {

QList<MenuEntry> build(const MenuState& state);

// The item carrying the keyboard layers, when there are at least two and a current layer is known.
std::optional<MenuEntry> keyboardLayerItem(const MenuState::Keyboard& keyboard);

} // namespace MenuModel
