#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One installed application as the desktop lists it (an XDG desktop entry on Linux). The desktop id stands
// where the other platform has a bundle identifier.
struct InstalledApplication {
    QString id;             // "org.gnome.Calculator.desktop"
    QString name;           // localised display name
    QString iconName;       // icon theme name or absolute path; empty without one
    QString startupWMClass; // the window class its windows carry, when the entry names one
    QStringList categories = {}; // the entry's Categories ("System", "TerminalEmulator", ...)
    QString genericName = {};    // the entry's GenericName ("Terminal emulator"); empty without one
    QString comment = {};        // the entry's Comment; empty without one
    bool operator==(const InstalledApplication&) const = default;
};

// The installed applications and starting one of them.
class ApplicationCatalogue {
public:
    virtual ~ApplicationCatalogue() = default;
    // Any thread: every application the desktop shows in its menus (hidden and NoDisplay entries left out).
    virtual QList<InstalledApplication> applications() = 0;
    // Main thread: starts the application directly (no shell); the error says why it could not.
    virtual Result<void, PlatformError> launch(const QString& id) = 0;
};

// A top-level client window and what identifies its application.
struct ClientWindow {
    quint64 window = 0;
    QString applicationId; // _GTK_APPLICATION_ID or the like; empty without one
    QString wmInstance;    // WM_CLASS instance part
    QString wmClass;       // WM_CLASS class part
    qint64 pid = 0;        // _NET_WM_PID, else its client's process as the X server knows it; 0 when unknown
    // A normal or dialog window that is not marked skip-taskbar: one a person sees as an application's.
    bool isRegular = true;
};

// The windows the window manager manages, and bringing one to the front.
class ApplicationWindows {
public:
    virtual ~ApplicationWindows() = default;
    // Any thread: the managed client windows, oldest first.
    virtual QList<ClientWindow> clientWindows() = 0;
    // Main thread: asks the window manager to raise and focus the window.
    virtual Result<void, PlatformError> activate(quint64 window) = 0;
    // Main thread: the window that has the keyboard focus; none when no client window has it.
    virtual std::optional<quint64> focusedClientWindow() = 0;
    // Main thread: asks the window manager to iconify the window.
    virtual Result<void, PlatformError> iconify(quint64 window) = 0;
    // Main thread: asks the window's application to close it (the application may ask to save first).
    virtual Result<void, PlatformError> close(quint64 window) = 0;
    // Main thread: the icon the window carries itself (_NET_WM_ICON), the image nearest 32 px; null without one.
    virtual QImage icon(quint64 window) {
        (void)window;
        return {};
    }
};

// Whether the window is one of the application's: by its application id against the desktop id, or by either
// part of its class against StartupWMClass or the desktop id (without ".desktop"), in any case.
bool windowBelongsTo(const ClientWindow& window, const InstalledApplication& app);
