#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The time-tracking row: its section switches it; it fills the palette's time-tracking mode, whose rows log
// time through the module's own actions.
namespace TimeTrackingWiring {
ModuleRow row();
} // namespace TimeTrackingWiring
