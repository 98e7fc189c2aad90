#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The Obsidian row: its section switches it at start and is handed to it at start and on each change; it fills
// the palette's Obsidian mode, and a note's row opens the note.
namespace ObsidianWiring {
ModuleRow row();
} // namespace ObsidianWiring
