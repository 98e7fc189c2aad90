#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

// The task list's block in the tray menu.
namespace TaskTray {

// "Tasks": the indicator switch, adding, today's tasks and the settings.
MenuEntry item(bool showOverlay);

} // namespace TaskTray
