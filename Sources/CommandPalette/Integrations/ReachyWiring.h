#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The Reachy row: its section switches it; while it stays on a reload reads its settings again, and switched off
// it is deactivated at once (an owned volume duck goes back). Its links open through the shell.
namespace ReachyWiring {
ModuleRow row();
} // namespace ReachyWiring
