#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's interface preferences as GNOME keeps them (org.gnome.desktop.interface): its colour scheme and
// its GTK theme. Read where no settings portal answers. Main thread only.
class DesktopInterfaceSettings {
public:
    virtual ~DesktopInterfaceSettings() = default;
    // "prefer-dark", "prefer-light" or "default"; none when the desktop keeps no such setting.
    virtual std::optional<QString> colorScheme() = 0;
    // The GTK theme's name ("Adwaita-dark"); none when unknown.
    virtual std::optional<QString> gtkTheme() = 0;
    // `changed` runs on the main thread after either setting changed; a later call replaces it.
    virtual void onChange(std::function<void()> changed) = 0;
};
