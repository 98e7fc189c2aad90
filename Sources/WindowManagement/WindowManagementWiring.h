#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The window management module's row: made with the standard edge flash, handed its section at start and on every
// change of it. Its enabled flag is read at start; its bindings follow the module's own flag in each reload pass.
namespace WindowManagementWiring {
ModuleRow row();
} // namespace WindowManagementWiring
