#include "CommandPalette/Tools/ObsidianWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianPaletteMode.h"

namespace ObsidianWiring {

ModuleRow row() {
    ModuleRow r{ObsidianModule::moduleId, QStringLiteral("Obsidian"), ModuleRow::EnabledSource::section, QStringLiteral("obsidian")};
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m); palette && obsidian)
            ObsidianPaletteMode::install(palette->viewModel(), obsidian);
    };
    r.route = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m)) obsidian->executeAction(actionId);
    };
    return r;
}

} // namespace ObsidianWiring
