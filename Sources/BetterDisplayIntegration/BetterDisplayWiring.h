#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The display module's row: made with the shared display utility client; after a change of its section the
// scheduler gets the new profiles and entries while the module is enabled, and stops when it is switched off.
// Its palette actions arrive as "betterDisplay.<action>" bindings.
namespace BetterDisplayWiring {
ModuleRow row();
} // namespace BetterDisplayWiring
