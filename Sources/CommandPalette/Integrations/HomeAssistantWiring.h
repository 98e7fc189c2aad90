#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The Home Assistant row: its section switches it; its lights, switches and scenes form the palette's Home
// Assistant mode, which leads to the settings while there are none.
namespace HomeAssistantWiring {
ModuleRow row();
} // namespace HomeAssistantWiring
