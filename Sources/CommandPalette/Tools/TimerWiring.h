#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The timer's row: always on; its palette actions start and cancel the countdown and run the stopwatch, whose
// time is copied when it stops.
namespace TimerWiring {
ModuleRow row();
} // namespace TimerWiring
