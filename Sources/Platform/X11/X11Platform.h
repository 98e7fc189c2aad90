#pragma once

#include <QString>

#include <optional>

class PlatformRegistry;

// Installs the X11 backends of GlobalHotKeys, KeyEventTaps, KeyPoster, KeyboardMap, ActiveWindowInfo, PanelWindowing,
// ApplicationWindows, WindowControl, ScreenLayout and WorkspaceEvents. They connect to the X server on first use;
// without one every call answers the typed "not available" error.
void installX11PlatformBackends(PlatformRegistry& registry);

// Why the X display named by DISPLAY cannot be opened, in one line naming it ("Cannot open the X display \":9\"."),
// or nothing when it opens. Lets the application say so and end before the windowing system gives up harder. The
// check's connection stays open for the life of the process, so that a server resetting when its last client leaves
// does not reset before the application connects.
std::optional<QString> x11DisplayProblem();
