#include "CommandPalette/Integrations/TimeTrackingWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "CommandPalette/Integrations/TimeTrackingPaletteMode.h"

namespace TimeTrackingWiring {

ModuleRow row() {
    ModuleRow r{TimeTrackingModule::moduleId, QStringLiteral("Time Tracking"), ModuleRow::EnabledSource::section,
                QStringLiteral("timeTracking")};
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
        if (const auto module = std::dynamic_pointer_cast<TimeTrackingModule>(m); palette && module)
            TimeTrackingPaletteMode::install(palette->viewModel(), module);
    };
    return r;
}

} // namespace TimeTrackingWiring
