#pragma once

#include "HaldenCore/Palette/MenuEntry.h"

#include <QString>

#include <optional>

class TimerModule;

// The timer's block in the tray menu and its text in the tray item's title.
namespace TimerTray {

struct State {
    bool countdownRunning = false;
    std::optional<QString> remaining; // formatted; none when unknown
    std::optional<QString> elapsed;   // formatted stopwatch time; none when unknown
};

// "Timer: 1:30 remaining" with Cancel Timer, or "Stopwatch: 0:42" with Stop and Copy Time.
MenuEntry item(const State& state);
// The module's state while a countdown or the stopwatch runs; none otherwise.
std::optional<State> state(const TimerModule& timer);
// The running countdown's remaining time, else the stopwatch's elapsed time; empty otherwise.
QString title(const TimerModule& timer);

} // namespace TimerTray
