#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The tasks row: its section is handed to the module at start and, when it changed, at every reload, which
// activates or deactivates the module when its flag flipped. The module is made by the shell, which hands it the
// task panel and its vault lookup. Its tray block (indicator switch, adding, today's tasks, settings) shows while the
// module and its section are on.
namespace TaskIntegrationWiring {
ModuleRow row();
} // namespace TaskIntegrationWiring
