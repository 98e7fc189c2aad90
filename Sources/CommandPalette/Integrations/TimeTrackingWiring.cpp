#include "CommandPalette/Integrations/TimeTrackingWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "CommandPalette/Integrations/TimeTrackingPaletteMode.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>

namespace TimeTrackingWiring {

namespace {

std::shared_ptr<TimeTrackingModule> timeTracking(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<TimeTrackingModule>(m);
}

// Changed projects have the palette gather its items again.
void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = timeTracking(m);
    if (!module) return;
    QPointer<QObject> alive(shell.lifetime());
    module->onProjectsChanged = [alive, &shell] {
        if (alive) shell.notifyPaletteItemsChanged();
    };
    const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
    if (palette) TimeTrackingPaletteMode::install(palette->viewModel(), module);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = timeTracking(m)) module->apply(shell.configuration().timeTracking); // activated later
}

// Any change of the section starts the module afresh (its projects are fetched again) while it is on. Another
// module under this id keeps no section: the last applied configuration tells the change.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = timeTracking(m);
    const TimeTrackingConfig section = shell.configuration().timeTracking;
    if (section == (module ? module->config() : shell.appliedConfiguration().timeTracking)) return;
    const bool was = m->isEnabled();
    m->setEnabled(section.enabled);
    if (was) m->deactivate();
    if (module) module->apply(section);
    if (section.enabled) m->activate();
}

} // namespace

ModuleRow row() {
    ModuleRow r{TimeTrackingModule::moduleId, QStringLiteral("Time Tracking"), ModuleRow::EnabledSource::section,
                QStringLiteral("timeTracking")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TimeTrackingModule>(); };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    return r;
}

} // namespace TimeTrackingWiring
