/*
 * Connects the display module to the coordinator: connect() passes its item changes on to the
 * palette, configure() notes the section it starts with, and reload() acts only when the section
 * differs from the one last noted.
 */
#include "Halden/Coordinator/DisplayWiring.h"

#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "Halden/Coordinator/ModuleCoordinator.h"

#include <QPointer>

namespace DisplayWiring {

namespace {

std::shared_ptr<BetterDisplayModule> display(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<BetterDisplayModule>(m);
}

void connect(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    // Stored before the test, so the coordinator's pointer is null when the module is of another
    // type.
    coordinator.betterDisplayModule = display(m);
    if (const auto module = coordinator.betterDisplayModule) {
        QPointer<ModuleCoordinator> self(&coordinator);
        module->onItemsChanged = [self] {
            if (self) Q_EMIT self->paletteItemsChanged();
        };
    }
}

void configure(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    // Without this note, the first reload would take an unchanged section for a new one.
    if (const auto module = display(m)) module->lastHandedSection = coordinator.configuration().betterDisplay;
}

void reload(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = display(m);
    if (!module) return;
    const BetterDisplayConfig section = coordinator.configuration().betterDisplay;
    if (module->lastHandedSection == section) return;
    module->lastHandedSection = section;
    const bool was = module->isEnabled();
    module->setEnabled(section.enabled);
    // A changed section reloads a module that is already on; deactivate() is called only if it was
    // on before.
    if (section.enabled) module->reloadConfig();
    else if (was) module->deactivate();
    // Sent after the switch, so listeners find the module in its new state.
    Q_EMIT coordinator.paletteItemsChanged();
}

} // namespace

ModuleHooks hooks() {
    ModuleHooks h;
    h.make = [] { return std::make_shared<BetterDisplayModule>(); };
    h.connect = connect;
    h.configure = configure;
    h.reload = reload;
    return h;
}

} // namespace DisplayWiring
