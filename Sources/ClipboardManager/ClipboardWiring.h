#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The clipboard history's row: made on the platform's clipboard, handed its section at start and again whenever
// the section changed. The palette's clipboard mode and the AI actions' history fallback are the shell's wiring.
namespace ClipboardWiring {
ModuleRow row();
} // namespace ClipboardWiring
