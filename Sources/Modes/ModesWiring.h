#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The modes module's row: made with the mouse registry as its device provider (the registry comes into being on the
// module's mouse worker, at its first lookup); given the effective modes section before activation and again
// whenever that section changes, switched on or off with it; told of mouse arrivals without touching the registry.
namespace ModesWiring {
ModuleRow row();
} // namespace ModesWiring
