#include "CommandPalette/Tools/ObsidianWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianPaletteMode.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace ObsidianWiring {

namespace {

std::shared_ptr<ObsidianModule> obsidian(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<ObsidianModule>(m);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = obsidian(m)) module->apply(shell.configuration().obsidian);
}

// The module's enabled flag is read at start only; a change of the other fields reaches it here.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = obsidian(m);
    if (!module) return;
    const ObsidianConfig section = shell.configuration().obsidian;
    if (section != module->config()) module->apply(section);
}

} // namespace

ModuleRow row() {
    ModuleRow r{ObsidianModule::moduleId, QStringLiteral("Obsidian"), ModuleRow::EnabledSource::section, QStringLiteral("obsidian")};
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m); palette && obsidian)
            ObsidianPaletteMode::install(palette->viewModel(), obsidian);
    };
    r.configure = configure;
    r.reload = reload;
    r.route = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m)) obsidian->executeAction(actionId);
    };
    return r;
}

} // namespace ObsidianWiring
