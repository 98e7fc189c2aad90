#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The timer's row: always on; its palette actions start and cancel the countdown and run the stopwatch, whose
// time is copied when it stops. In the tray it shows its time in the title and a block above the permission
// prompt, and opens the alarm panel when a countdown ends.
namespace TimerWiring {
ModuleRow row();
} // namespace TimerWiring
