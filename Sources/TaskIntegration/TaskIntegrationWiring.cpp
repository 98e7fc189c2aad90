#include "TaskIntegration/TaskIntegrationWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "TaskIntegration/TaskIntegrationModule.h"

namespace TaskIntegrationWiring {

namespace {

std::shared_ptr<TaskIntegrationModule> tasks(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<TaskIntegrationModule>(m);
}

} // namespace

ModuleRow row() {
    ModuleRow r{TaskIntegrationModule::moduleId, QStringLiteral("Tasks"), ModuleRow::EnabledSource::section,
                QStringLiteral("tasks")};
    r.configure = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        if (const auto module = tasks(m)) module->apply(shell.configuration().tasks); // activated later
    };
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        if (const auto module = tasks(m)) applyChangedSection(*module, shell.configuration().tasks);
    };
    return r;
}

} // namespace TaskIntegrationWiring
