#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class BetterDisplayModule;
struct BetterDisplayConfig;

// The display module's block in the tray menu.
namespace BetterDisplayTray {

struct State {
    QList<std::pair<QString, QString>> profiles; // (id, name) in configured order
    bool schedulingEnabled = false;
    bool isPaused = false;
};

// "Displays": Apply Profile, the scheduling status with its pause or resume choices, and the settings.
MenuEntry item(const State& state);
// The block for the module's profiles and the section's scheduling, each entry doing its part on the module;
// `showSettings` opens the pane.
MenuEntry liveItem(const std::shared_ptr<BetterDisplayModule>& module, const BetterDisplayConfig& section,
                   std::function<void()> showSettings);

// "Paused for 30min", "Paused for 2h", "Paused until resumed".
QString pauseConfirmation(int minutes);

} // namespace BetterDisplayTray
