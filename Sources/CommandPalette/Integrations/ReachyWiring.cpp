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

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = reachy(m);
    if (!module) return;
    const bool was = module->isEnabled();
    const bool now = shell.configuration().reachy.enabled;
    module->setEnabled(now);
    if (was && now) module->reloadConfig();
    else if (was) module->deactivate(); // gives an owned volume duck back at once
    shell.notifyPaletteItemsChanged();
}

} // namespace

ModuleRow row() {
    ModuleRow r{ReachyModule::moduleId, QStringLiteral("Reachy"), ModuleRow::EnabledSource::section, QStringLiteral("reachy")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<ReachyModule>(); };
    r.connect = connect;
    r.reload = reload;
    return r;
}

} // namespace ReachyWiring
