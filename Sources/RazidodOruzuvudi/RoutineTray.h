#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class RoutineModule;

// The routine module's block in the tray menu.
namespace RoutineTray {

struct State {
    QString statusLine;
    bool isPaused = false;
    QString todaySummary;
};

// "Routine": the status line, Take Break Now, the pause choices (or Resume), today's summary and the settings.
MenuEntry item(const State& state);
// The module's state as the block shows it.
State state(const RoutineModule& module);
// The block for the module, each entry doing its part on the module; `showSettings` opens the pane.
MenuEntry liveItem(const std::shared_ptr<RoutineModule>& module, std::function<void()> showSettings);

// The pause choices, in order; an item's tag is the position.
const QStringList& pauseTitles();

} // namespace RoutineTray
