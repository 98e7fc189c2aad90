#include "Platform/X11/X11Platform.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/ProcessTable.h"
#include "Platform/Workspace.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11KeyboardMap.h"
#include "Platform/X11/X11TextTyper.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11DisplayGamma.h"
#include "Platform/X11/X11ScreenLayout.h"
#include "Platform/X11/X11SystemTray.h"
#include "Platform/X11/X11WindowCapture.h"
#include "Platform/X11/X11WindowControl.h"
#include "Platform/X11/X11WorkspaceEvents.h"
#include "Platform/X11/XcbConnect.h"

#include <xcb/xcb.h>

#include <memory>

void installX11PlatformBackends(PlatformRegistry& registry) {
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    registry.set<GlobalHotKeys>(hotKeys);
    registry.set<KeyEventTaps>(std::make_shared<X11KeyEventTaps>());
    registry.set<KeyPoster>(std::make_shared<X11KeyPoster>());
    registry.set<KeyboardMap>(std::make_shared<X11KeyboardMap>());
    registry.set<TextTyper>(std::make_shared<X11TextTyper>());
    registry.set<ActiveWindowInfo>(std::make_shared<X11ActiveWindowInfo>());
    auto windows = std::make_shared<X11Windows>(hotKeys);
    registry.set<PanelWindowing>(windows);
    registry.set<ApplicationWindows>(windows);
    registry.set<WindowControl>(std::make_shared<X11WindowControl>());
    registry.set<ScreenLayout>(std::make_shared<X11ScreenLayout>());
    registry.set<DisplayGamma>(std::make_shared<X11DisplayGamma>());
    // The desktop entries and the process table come from the Linux backends, which may be installed after this one.
    X11WorkspaceEvents::Lookups lookups;
    lookups.applicationId = [&registry](const ClientWindow& window) -> std::optional<QString> {
        const auto workspace = registry.get<Workspace>();
        return workspace ? workspace->applicationIdOf(window) : std::nullopt;
    };
    lookups.executablePath = [&registry](qint32 pid) -> std::optional<QString> {
        const auto processes = registry.get<ProcessTable>();
        return processes ? processes->executablePath(pid) : std::nullopt;
    };
    registry.set<WorkspaceEvents>(std::make_shared<X11WorkspaceEvents>(std::move(lookups)));
    registry.set<WindowCapture>(std::make_shared<X11WindowCapture>());
    registry.set<SystemTrayHost>(std::make_shared<X11SystemTray>());
}

std::optional<QString> x11DisplayProblem() {
    const QString name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty()) return QStringLiteral("No X display: DISPLAY is not set.");
    xcb_connection_t* connection = xcbConnect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return QStringLiteral("Cannot open the X display \"%1\".").arg(name);
    }
    // Kept open for the life of the process: a server that resets when its last client leaves (a bare Xvfb) would
    // otherwise reset now, and the application's own connection, made during the reset, would fail.
    static std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> kept(nullptr, &xcb_disconnect);
    kept.reset(connection);
    return std::nullopt;
}
