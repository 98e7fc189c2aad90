#pragma once

#include "Halden/Coordinator/ModuleHooks.h"

// The routine module: made with the default folder, handed its section at start and on every change of it,
// activated or deactivated when its enabled flag flips.
namespace RoutineWiring {
ModuleHooks hooks();
} // namespace RoutineWiring
