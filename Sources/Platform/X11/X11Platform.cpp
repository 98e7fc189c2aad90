#include "Platform/X11/X11Platform.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11Windows.h"

void installX11PlatformBackends(PlatformRegistry& registry) {
    registry.set<GlobalHotKeys>(std::make_shared<X11GlobalHotKeys>());
    registry.set<KeyEventTaps>(std::make_shared<X11KeyEventTaps>());
    registry.set<KeyPoster>(std::make_shared<X11KeyPoster>());
    registry.set<ActiveWindowInfo>(std::make_shared<X11ActiveWindowInfo>());
    auto windows = std::make_shared<X11Windows>();
    registry.set<PanelWindowing>(windows);
    registry.set<ApplicationWindows>(windows);
}
