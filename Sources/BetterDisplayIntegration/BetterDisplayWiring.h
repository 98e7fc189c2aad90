#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The display module's row: made with the shared display utility client and handed its section at start; after a
// change of the section the module gets it, and its scheduler the new profiles and entries while the module is
// enabled; the scheduler stops when the module is switched off.
// Its palette actions arrive as "betterDisplay.<action>" bindings.
namespace BetterDisplayWiring {
ModuleRow row();
} // namespace BetterDisplayWiring
