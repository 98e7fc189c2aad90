#pragma once

class PlatformRegistry;

// Installs the X11 backends of GlobalHotKeys, KeyEventTaps, KeyPoster, ActiveWindowInfo, WindowControl,
// ScreenLayout and WorkspaceEvents. They connect to the X server on first use; without one every call answers
// the typed "not available" error.
void installX11PlatformBackends(PlatformRegistry& registry);
