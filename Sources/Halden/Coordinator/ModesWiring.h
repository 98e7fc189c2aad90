#pragma once

#include "Halden/Coordinator/ModuleHooks.h"

// The modes module in the coordinator: made with the mouse registry as its device provider (the registry comes
// into being on the module's mouse worker, at its first lookup); given the effective modes section before
// activation and again whenever that section changes, switched on or off with it; told of mouse arrivals without
// touching the registry.
namespace ModesWiring {

ModuleHooks hooks();

} // namespace ModesWiring
