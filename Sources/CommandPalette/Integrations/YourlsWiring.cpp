/*
 * Builds the row through which a YourlsModule is created, given its section and switched on or
 * off. The callbacks receive a general HaldenModule; for one of another type the cast yields null,
 * so applying the section is skipped, while reload still sets its enabled state and shortcuts.
 */
#include "CommandPalette/Integrations/YourlsWiring.h"

#include "CommandPalette/Integrations/YourlsModule.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/Terminals.h"

namespace YourlsWiring {

namespace {

std::shared_ptr<YourlsModule> yourls(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<YourlsModule>(m);
}

} // namespace

ModuleRow row() {
    ModuleRow r{YourlsModule::moduleId, QStringLiteral("YOURLS"), ModuleRow::EnabledSource::section, QStringLiteral("yourls")};
    r.make = []() -> std::shared_ptr<HaldenModule> {
        YourlsModule::Dependencies d = YourlsModule::Dependencies::standard();
        // standard() leaves this empty, which would mean that no window counts as a terminal, so
        // it is filled in before the module takes its copy.
        d.isTerminal = Terminals::isTerminal;
        return std::make_shared<YourlsModule>(d);
    };
    r.configure = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        if (const auto module = yourls(m)) module->apply(shell.configuration().yourls);
    };
    // A changed section is applied; the registry lays the stored overrides over what is registered afresh.
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const YourlsConfig section = shell.configuration().yourls;
        if (const auto module = yourls(m); module && section != module->config()) module->apply(section);
        m->setEnabled(section.enabled);
        shell.setShortcutsRegistered(m, section.enabled);
        shell.notifyPaletteItemsChanged();
    };
    return r;
}

} // namespace YourlsWiring
