/*
 * Supplies the row from which the shell makes the window management module, with one function
 * pushing the configuration section both at start and on reload.
 */
#include "WindowManagement/WindowManagementWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "WindowManagement/WindowManagementModule.h"

namespace WindowManagementWiring {

namespace {

void pushSection(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    // A null pointer or a module of another type fails the cast and receives nothing.
    if (const auto module = std::dynamic_pointer_cast<WindowManagementModule>(m))
        module->apply(shell.configuration().windowManagement);
}

} // namespace

ModuleRow row() {
    ModuleRow r{WindowManagementModule::moduleId, QStringLiteral("Window Management"), ModuleRow::EnabledSource::section,
                QStringLiteral("windowManagement")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<WindowManagementModule>(); };
    r.configure = pushSection;
    r.reload = pushSection;
    return r;
}

} // namespace WindowManagementWiring
