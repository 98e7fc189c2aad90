#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The rows of the desktop settings and the Apple Shortcuts modules: each has the palette gather its items again
// once its listing has loaded.
namespace ToolsWiring {
// Always present, with its own enabled flag.
ModuleRow systemSettingsRow();
// Switched by its section, at start and on every reload.
ModuleRow shortcutsRow();
} // namespace ToolsWiring
