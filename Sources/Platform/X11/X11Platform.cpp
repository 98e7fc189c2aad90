#include "Platform/X11/X11Platform.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11ScreenLayout.h"
#include "Platform/X11/X11WindowControl.h"
#include "Platform/X11/X11WorkspaceEvents.h"

void installX11PlatformBackends(PlatformRegistry& registry) {
    registry.set<GlobalHotKeys>(std::make_shared<X11GlobalHotKeys>());
    registry.set<KeyEventTaps>(std::make_shared<X11KeyEventTaps>());
    registry.set<KeyPoster>(std::make_shared<X11KeyPoster>());
    registry.set<ActiveWindowInfo>(std::make_shared<X11ActiveWindowInfo>());
    registry.set<WindowControl>(std::make_shared<X11WindowControl>());
    registry.set<ScreenLayout>(std::make_shared<X11ScreenLayout>());
    registry.set<WorkspaceEvents>(std::make_shared<X11WorkspaceEvents>());
}
