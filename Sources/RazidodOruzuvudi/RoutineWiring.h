#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The routine module's row: made with the default folder, handed its section at start and on every change of it,
// activated or deactivated when its enabled flag flips.
namespace RoutineWiring {
ModuleRow row();
} // namespace RoutineWiring
