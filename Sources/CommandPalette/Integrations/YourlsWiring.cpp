#include "CommandPalette/Integrations/YourlsWiring.h"

#include "CommandPalette/Integrations/YourlsModule.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/Terminals.h"

namespace YourlsWiring {

ModuleRow row() {
    ModuleRow r{YourlsModule::moduleId, QStringLiteral("YOURLS"), ModuleRow::EnabledSource::section, QStringLiteral("yourls")};
    r.make = []() -> std::shared_ptr<HaldenModule> {
        YourlsModule::Dependencies d = YourlsModule::Dependencies::standard();
        d.isTerminal = Terminals::isTerminal;
        return std::make_shared<YourlsModule>(d);
    };
    // The registry lays the stored overrides over what is registered afresh.
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const bool on = shell.configuration().yourls.enabled;
        m->setEnabled(on);
        shell.setShortcutsRegistered(m, on);
        shell.notifyPaletteItemsChanged();
    };
    return r;
}

} // namespace YourlsWiring
