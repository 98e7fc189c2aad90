#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's settings application and its panels. Main thread or any one thread at a time.
class DesktopSettings {
public:
    enum class Application { none, gnome, kde };

    virtual ~DesktopSettings() = default;
    // Which settings application this desktop has.
    virtual Application application() = 0;
    // The search words of an installed panel (GNOME panel name or KDE module name); none when not installed.
    virtual std::optional<QStringList> panelKeywords(const QString& panel) = 0;
    // Opens a panel; the empty name opens the application's main window.
    virtual Result<void, PlatformError> openPanel(const QString& panel) = 0;
};
