#include "CommandPalette/Integrations/ReachyWiring.h"

#include "CommandPalette/Integrations/ReachyModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>
#include <QUrl>

namespace ReachyWiring {

namespace {

std::shared_ptr<ReachyModule> reachy(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<ReachyModule>(m);
}

void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = reachy(m);
    if (!module) return;
    QPointer<QObject> alive(shell.lifetime());
    module->setOpenURL([alive, &shell](const QUrl& url) {
        if (alive) shell.openURL(url);
    });
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = reachy(m)) module->apply(shell.configuration().reachy);
}

// A changed section is applied (lowering switched off gives a duck back); switched off, the module ends its
// conversation monitor and gives an owned volume duck back at once.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = reachy(m);
    if (!module) return;
    const ReachyConfig section = shell.configuration().reachy;
    const bool was = module->isEnabled();
    module->setEnabled(section.enabled);
    if (section != module->config()) module->apply(section);
    if (was && !section.enabled) module->deactivate();
    shell.notifyPaletteItemsChanged();
}

} // namespace

ModuleRow row() {
    ModuleRow r{ReachyModule::moduleId, QStringLiteral("Reachy"), ModuleRow::EnabledSource::section, QStringLiteral("reachy")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<ReachyModule>(); };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    return r;
}

} // namespace ReachyWiring
