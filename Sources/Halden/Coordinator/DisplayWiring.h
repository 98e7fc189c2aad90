#pragma once

#include "Halden/Coordinator/ModuleHooks.h"

// The display module in the coordinator: made with the shared display utility client and handed to the shell as a
// typed handle; after a change of its section the scheduler gets the new profiles and entries while the module is
// enabled, and stops when it is switched off.
namespace DisplayWiring {

ModuleHooks hooks();

} // namespace DisplayWiring
