#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The writing tools' rows: the text clean-up module on the platform's clipboard, key poster and windows with the
// stored rules, and the typing simulator, whose runs change the palette's items. Each follows its section's flag
// with its bindings.
namespace WritingToolsWiring {
ModuleRow textCleanupRow();
ModuleRow typingSimulatorRow();
} // namespace WritingToolsWiring
