#include "CommandPalette/Tools/TimerWiring.h"

#include "CommandPalette/Tools/TimerModule.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Palette/ActionPayload.h"

namespace TimerWiring {

namespace {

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
        if (!elapsed) return;
        const QString text = TimerModule::formatInterval(*elapsed);
        shell.copyToClipboard(text);
        timer->hud().showSuccess(QStringLiteral("Stopwatch stopped — ") + text + QStringLiteral(" copied"));
    } else if (auto payload = ActionPayload::after(actionId, TimerModule::startActionPrefix)) {
        if (auto request = TimerModule::startRequest(*payload)) timer->startTimer(request->seconds, request->label);
    }
}

} // namespace

ModuleRow row() {
    ModuleRow r{QStringLiteral("timer"), QStringLiteral("Timer"), ModuleRow::EnabledSource::always};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TimerModule>(UserDefaults::shared()); };
    r.route = route;
    return r;
}

} // namespace TimerWiring
