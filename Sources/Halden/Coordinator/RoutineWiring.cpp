#include "Halden/Coordinator/RoutineWiring.h"

#include "Halden/Coordinator/ModuleCoordinator.h"
#include "RazidodOruzuvudi/RoutineModule.h"

namespace RoutineWiring {

namespace {

std::shared_ptr<RoutineModule> routine(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<RoutineModule>(m);
}

void configure(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = routine(m);
    if (!module) return;
    const RoutineConfig section = coordinator.configuration().routine;
    module->setEnabled(section.enabled);
    module->apply(section); // activated later with the others
}

void reload(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = routine(m);
    if (!module) return;
    applyChangedSection(*module, coordinator.configuration().routine);
}

} // namespace

ModuleHooks hooks() {
    ModuleHooks h;
    h.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<RoutineModule>(); };
    h.configure = configure;
    h.reload = reload;
    return h;
}

} // namespace RoutineWiring
