/*
 * Describes the routine module to the shell as a row of callbacks that create it, configure it,
 * pass on changed settings and supply its tray entries. The callbacks that are handed a module get
 * it as the base type, so they cast it through routine() and do nothing when it is not a
 * RoutineModule.
 */
#include "RazidodOruzuvudi/RoutineWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "RazidodOruzuvudi/RoutineTray.h"

#include <QPointer>

namespace RoutineWiring {

namespace {

std::shared_ptr<RoutineModule> routine(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<RoutineModule>(m);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = routine(m);
    if (!module) return;
    const HaldenConfig config = shell.configuration();
    module->applyHomeAssistant(config.homeAssistant);
    module->setEnabled(config.routine.enabled);
    module->apply(config.routine); // activated later with the others
}

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = routine(m);
    if (!module) return;
    const HaldenConfig config = shell.configuration();
    // Compared first, so that a reload which left this section alone does not apply it again.
    if (config.homeAssistant != module->homeAssistantSection()) module->applyHomeAssistant(config.homeAssistant);
    applyChangedSection(*module, config.routine);
}

} // namespace

ModuleRow row() {
    ModuleRow r{QStringLiteral("routine"), QStringLiteral("Routine"), ModuleRow::EnabledSource::section,
                QStringLiteral("routine")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<RoutineModule>(); };
    r.configure = configure;
    r.reload = reload;
    r.trayEntries = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) -> QList<MenuEntry> {
        const auto module = routine(m);
        // Both the module and the current configuration must say enabled; otherwise the tray gets
        // no entry.
        if (!module || !module->isEnabled() || !shell.configuration().routine.enabled) return {};
        // The callback may outlive the shell, so the captured reference is used only while the
        // shell's lifetime object still exists.
        QPointer<QObject> alive(shell.lifetime());
        return {RoutineTray::liveItem(module, [alive, &shell] {
            if (alive) shell.showSettings(QStringLiteral("routine"));
        })};
    };
    return r;
}

} // namespace RoutineWiring
