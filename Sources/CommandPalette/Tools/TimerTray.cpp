/*
 * Turns a timer module's state into the tray's menu block and title text. state() takes a snapshot
 * with the times already formatted, item() builds the menu entry from that snapshot, and title()
 * reads the module directly.
 */
#include "CommandPalette/Tools/TimerTray.h"

#include "CommandPalette/Tools/TimerModule.h"

namespace TimerTray {

namespace {
QString orUnknown(const std::optional<QString>& time) { return time.value_or(QStringLiteral("--:--")); }
} // namespace

// Expects a state from state(), where something runs: without a countdown it takes the stopwatch
// as given.
MenuEntry item(const State& state) {
    MenuEntry parent;
    if (state.countdownRunning) {
        parent.title = QStringLiteral("Timer: ") + orUnknown(state.remaining) + QStringLiteral(" remaining");
        parent.submenu.append(MenuEntry::item(QStringLiteral("Cancel Timer"), QStringLiteral("cancelTimerFromMenu")));
    } else {
        parent.title = QStringLiteral("Stopwatch: ") + orUnknown(state.elapsed);
        parent.submenu.append(MenuEntry::item(QStringLiteral("Stop and Copy Time"), QStringLiteral("cancelTimerFromMenu")));
    }
    return parent;
}

std::optional<State> state(const TimerModule& timer) {
    if (!timer.isTimerRunning() && !timer.isStopwatchRunning()) return std::nullopt;
    State s;
    s.countdownRunning = timer.isTimerRunning();
    if (const auto remaining = timer.remainingTime()) s.remaining = TimerModule::formatInterval(*remaining);
    if (const auto elapsed = timer.stopwatchElapsed()) s.elapsed = TimerModule::formatInterval(*elapsed);
    return s;
}

// A countdown wins over a stopwatch running beside it. A countdown whose remaining time is unknown
// falls through to the stopwatch, so the title may show that time instead.
QString title(const TimerModule& timer) {
    if (timer.isTimerRunning())
        if (const auto remaining = timer.remainingTime()) return TimerModule::formatInterval(*remaining);
    if (timer.isStopwatchRunning())
        if (const auto elapsed = timer.stopwatchElapsed()) return TimerModule::formatInterval(*elapsed);
    return {};
}

} // namespace TimerTray
