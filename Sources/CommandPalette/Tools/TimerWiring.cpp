/*
 * Connects the timer module to the palette's actions and to the tray. Palette action ids go
 * through route(), and the tray's menu entry goes through the same function, so both give the same
 * messages and the same clipboard copy. The callbacks left with the tray and the timer hold weak
 * references and test them on each call, since they can outlive the shell, the tray or the module.
 */
#include "CommandPalette/Tools/TimerWiring.h"

#include "CommandPalette/Tools/TimerModule.h"
#include "CommandPalette/Tools/TimerTray.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Palette/ActionPayload.h"

#include <QPointer>

namespace TimerWiring {

namespace {

// Does nothing for a module of another type or an action id that no branch knows.
void route(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
    const auto timer = std::dynamic_pointer_cast<TimerModule>(m);
    if (!timer) return;
    if (actionId == QLatin1String("timer.cancel")) {
        timer->cancelTimer();
        timer->hud().showSuccess(QStringLiteral("Timer cancelled"));
    } else if (actionId == QLatin1String("timer.stopwatch.start")) {
        timer->startStopwatch();
    } else if (actionId == QLatin1String("timer.stopwatch.stop")) {
        const auto elapsed = timer->stopStopwatch();
        // No elapsed time means there was nothing to stop, so the clipboard keeps its content and
        // no message appears.
        if (!elapsed) return;
        const QString text = TimerModule::formatInterval(*elapsed);
        shell.copyToClipboard(text);
        timer->hud().showSuccess(QStringLiteral("Stopwatch stopped — ") + text + QStringLiteral(" copied"));
    } else if (actionId == TimerModule::unreadableActionId) {
        timer->hud().showError(TimerModule::unreadableHint);
    } else if (auto payload = ActionPayload::after(actionId, TimerModule::startActionPrefix)) {
        // A payload that does not parse as a start request starts nothing and shows no message.
        if (auto request = TimerModule::startRequest(*payload)) timer->startTimer(request->seconds, request->label);
    }
}

// The tray's Cancel Timer / Stop and Copy Time: whichever runs when it is chosen, as the palette's actions do.
void cancelFromTray(ModuleShell& shell, const std::shared_ptr<TimerModule>& timer) {
    // Asked at the moment of the click, since the countdown may have ended while the menu was
    // open. A countdown goes first when both run; when neither runs the click does nothing.
    if (timer->isTimerRunning()) route(shell, timer, QStringLiteral("timer.cancel"));
    else if (timer->isStopwatchRunning()) route(shell, timer, QStringLiteral("timer.stopwatch.stop"));
}

QList<MenuEntry> trayEntries(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto timer = std::dynamic_pointer_cast<TimerModule>(m);
    const auto state = timer ? TimerTray::state(*timer) : std::nullopt;
    if (!state) return {};
    MenuEntry entry = TimerTray::item(*state);
    // The shell is captured by reference, so the closure needs this guard on its lifetime object
    // before it uses the reference.
    QPointer<QObject> alive(shell.lifetime());
    std::weak_ptr<TimerModule> weak = timer;
    // TimerTray::item() puts exactly one entry in the submenu, so first() exists. The weak pointer
    // keeps an open menu from prolonging the module's life.
    entry.submenu.first().perform = [alive, &shell, weak] {
        if (const auto t = weak.lock(); t && alive) cancelFromTray(shell, t);
    };
    return {entry};
}

// The tray follows the timer; a finished countdown opens the alarm panel. The countdown saved at the last quit is
// restored only now, so one that ended meanwhile shows its alarm panel at once.
void connectTray(ModuleShell&, ModuleTray& tray, const std::shared_ptr<HaldenModule>& m) {
    const auto timer = std::dynamic_pointer_cast<TimerModule>(m);
    if (!timer) return;
    QPointer<QObject> alive(tray.lifetime());
    ModuleTray* owner = &tray;
    std::weak_ptr<TimerModule> weak = timer;
    timer->onTimerTick = [alive, owner] {
        if (alive) owner->refreshTitle();
    };
    timer->onTimerComplete = [alive, owner, weak](const QString& label) {
        if (!alive) return;
        owner->showAlarmPanel(label, [alive, owner, weak] {
            // The alarm is stopped even when the tray is gone; only the title refresh needs the
            // tray.
            if (const auto t = weak.lock()) t->stopAlarm();
            if (alive) owner->refreshTitle();
        });
    };
    // Must come after both callbacks are set: a countdown that ended in the meantime reports
    // through onTimerComplete, which would otherwise still be empty.
    timer->restoreSavedState();
}

} // namespace

ModuleRow row() {
    ModuleRow r{QStringLiteral("timer"), QStringLiteral("Timer"), ModuleRow::EnabledSource::always};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TimerModule>(UserDefaults::shared()); };
    r.route = route;
    r.trayPlace = ModuleRow::TrayPlace::status;
    r.trayEntries = trayEntries;
    r.trayTitle = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m) {
        const auto timer = std::dynamic_pointer_cast<TimerModule>(m);
        return timer ? TimerTray::title(*timer) : QString();
    };
    r.connectTray = connectTray;
    return r;
}

} // namespace TimerWiring
