/*
 * Answers panel lookups from a table and logs each lookup and opening, including those that come
 * to nothing.
 */
#pragma once

#include "Platform/DesktopSettings.h"

#include <QHash>

// A settings application with the panels the test installs; records what was opened.
class FakeDesktopSettings : public DesktopSettings {
public:
    Application application() override { return app; }
    std::optional<QStringList> panelKeywords(const QString& panel) override {
        asked.append(panel);
        // An unknown panel gives nullopt, a panel installed without keywords gives an empty list.
        if (!panels.contains(panel)) return std::nullopt;
        return panels.value(panel);
    }
    Result<void, PlatformError> openPanel(const QString& panel) override {
        opened.append(panel);
        // Success depends on `app` alone; `panels` is not consulted here.
        if (app == Application::none) return failure(PlatformError::notAvailable(QStringLiteral("System Settings")));
        return {};
    }

    Application app = Application::gnome;
    QHash<QString, QStringList> panels;
    QStringList asked, opened;
};
