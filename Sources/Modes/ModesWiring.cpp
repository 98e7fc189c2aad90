/*
 * Binds the modes module to the shell through a row of callbacks: one builds it, one subscribes it
 * to mouse arrivals, one hands over its first configuration and one passes on later changes. The
 * callbacks receive the module as its base type and cast it back, so a module of another type is
 * left untouched. Nothing here activates the module.
 */
#include "Modes/ModesWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Core/Notifications.h"
#include "Modes/ModesModule.h"
#include "MouseDevices/MouseDeviceRegistry.h"

namespace ModesWiring {

namespace {

std::shared_ptr<ModesModule> modes(const std::shared_ptr<HaldenModule>& m) { return std::dynamic_pointer_cast<ModesModule>(m); }

void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    // Held weakly, so the subscription doesn't keep the module alive; a notice that comes after it
    // is gone is ignored.
    std::weak_ptr<ModesModule> weak = modes(m);
    NotificationCenter::shared().observe(MouseDeviceRegistry::devicesDidChange, shell.lifetime(), [weak](const QVariantMap&) {
        if (const auto module = weak.lock()) module->mouseDevicesDidChange();
    });
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = modes(m);
    if (!module) return;
    const HaldenConfig config = shell.configuration();
    const ModesConfig section = effectiveModes(config.modes, config.mouse);
    module->setEnabled(section.enabled);
    module->apply(section); // activated later with the others, last of all
}

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = modes(m)) {
        // Both sections feed the result, so a change to the mouse section alone can change what
        // the module gets.
        const HaldenConfig config = shell.configuration();
        applyChangedSection(*module, effectiveModes(config.modes, config.mouse));
    }
}

} // namespace

ModuleRow row() {
    ModuleRow r{QStringLiteral("modes"), QStringLiteral("Modes"), ModuleRow::EnabledSource::section, QStringLiteral("modes")};
    r.make = []() -> std::shared_ptr<HaldenModule> {
        return std::make_shared<ModesModule>([](const QString& id) { return MouseDeviceRegistry::shared().device(id); });
    };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    return r;
}

} // namespace ModesWiring
