#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The YOURLS row: made with the standard seams (a terminal's selection is copied with its own keys); its section
// switches it, and its shortcut is registered afresh on every reload while it is on and dropped while it is off.
namespace YourlsWiring {
ModuleRow row();
} // namespace YourlsWiring
