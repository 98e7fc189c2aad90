#pragma once

#include "Platform/DesktopInterfaceSettings.h"

// Interface preferences set by the test; `change` calls the watcher as the desktop would.
class FakeDesktopInterfaceSettings : public DesktopInterfaceSettings {
public:
    std::optional<QString> colorScheme() override { return scheme; }
    std::optional<QString> gtkTheme() override { return theme; }
    void onChange(std::function<void()> changed) override { watcher = std::move(changed); }

    void change(std::optional<QString> newScheme, std::optional<QString> newTheme) {
        scheme = std::move(newScheme);
        theme = std::move(newTheme);
        if (watcher) watcher();
    }

    std::optional<QString> scheme;
    std::optional<QString> theme;
    std::function<void()> watcher;
};
