/*
 * Supplies the modes module's hooks for the coordinator. Configure and reload both work on the
 * section that effectiveModes derives from the modes and mouse settings, so a change in either
 * reaches the module as one value.
 */
#include "Halden/Coordinator/ModesWiring.h"

#include "Halden/Coordinator/ModuleCoordinator.h"
#include "HaldenCore/Core/Notifications.h"
#include "Modes/ModesModule.h"
#include "MouseDevices/MouseDeviceRegistry.h"

namespace ModesWiring {

namespace {

std::shared_ptr<ModesModule> modes(const std::shared_ptr<HaldenModule>& m) { return std::dynamic_pointer_cast<ModesModule>(m); }

ModesConfig effective(const ModuleCoordinator& coordinator) {
    const HaldenConfig config = coordinator.configuration();
    return effectiveModes(config.modes, config.mouse);
}

void connect(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    // The observer holds the module weakly, so it does not keep it alive; a failed cast gives an
    // empty pointer and the notice is ignored.
    std::weak_ptr<ModesModule> weak = modes(m);
    NotificationCenter::shared().observe(MouseDeviceRegistry::devicesDidChange, &coordinator, [weak](const QVariantMap&) {
        if (const auto module = weak.lock()) module->mouseDevicesDidChange();
    });
}

void configure(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = modes(m);
    if (!module) return;
    const ModesConfig section = effective(coordinator);
    // The flag must be set before the coordinator's activation loop, which skips disabled modules.
    module->setEnabled(section.enabled);
    module->apply(section); // activated later with the others, last of all
}

void reload(ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = modes(m);
    if (!module) return;
    applyChangedSection(*module, effective(coordinator));
}

} // namespace

ModuleHooks hooks() {
    ModuleHooks h;
    h.make = []() -> std::shared_ptr<HaldenModule> {
        return std::make_shared<ModesModule>([](const QString& id) { return MouseDeviceRegistry::shared().device(id); });
    };
    h.connect = connect;
    h.configure = configure;
    h.reload = reload;
    return h;
}

} // namespace ModesWiring
