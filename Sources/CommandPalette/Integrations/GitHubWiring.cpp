#include "CommandPalette/Integrations/GitHubWiring.h"

#include "CommandPalette/Integrations/GitHubModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace GitHubWiring {

namespace {

std::shared_ptr<GitHubModule> github(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<GitHubModule>(m);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = github(m);
    if (!module) return;
    const GitHubConfig section = shell.configuration().github;
    module->setEnabled(section.enabled);
    module->apply(section); // activated later with the others
}

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = github(m);
    if (!module) return;
    const GitHubConfig section = shell.configuration().github;
    if (section == module->config()) return;
    applyChangedSection(*module, section);
    shell.notifyPaletteItemsChanged();
}

} // namespace

ModuleRow row() {
    ModuleRow r{GitHubModule::moduleId, QStringLiteral("GitHub Repos"), ModuleRow::EnabledSource::section,
                QStringLiteral("github")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<GitHubModule>(); };
    r.configure = configure;
    r.reload = reload;
    return r;
}

} // namespace GitHubWiring
