#include "Platform/PlatformRegistry.h"

// Each interface's Linux backend is installed here, once, at start.
void Platform::installLinuxBackends() {
}
