#include "CommandPalette/Integrations/HomeAssistantWiring.h"

#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>

namespace HomeAssistantWiring {

namespace {

std::shared_ptr<HomeAssistantModule> homeAssistant(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<HomeAssistantModule>(m);
}

// A finished fetch, whatever its outcome, has the palette gather its items again.
void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = homeAssistant(m);
    if (!module) return;
    QPointer<QObject> alive(shell.lifetime());
    module->onFetchComplete = [alive, &shell](const HomeAssistantModule::FetchOutcome&) {
        if (alive) shell.notifyPaletteItemsChanged();
    };
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = homeAssistant(m)) module->apply(shell.configuration().homeAssistant); // activated later
}

// A changed section (the settings pane may have handed it in already) is applied; the entities are fetched again
// while the module stays on, fetched at its activation or dropped at its deactivation when its flag flipped.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = homeAssistant(m);
    if (!module) return;
    const HomeAssistantConfig section = shell.configuration().homeAssistant;
    const bool was = module->isEnabled();
    if (section == module->config() && was == section.enabled) return;
    module->setEnabled(section.enabled);
    module->apply(section);
    if (was && section.enabled)
        QMetaObject::invokeMethod(module.get(), &HomeAssistantModule::refreshEntities, Qt::QueuedConnection);
    else if (section.enabled) module->activate();
    else if (was) module->deactivate();
    shell.notifyPaletteItemsChanged();
}

} // namespace

ModuleRow row() {
    ModuleRow r{HomeAssistantModule::moduleId, QStringLiteral("Home Assistant"), ModuleRow::EnabledSource::section,
                QStringLiteral("homeAssistant")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<HomeAssistantModule>(); };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    r.paletteRows = ModuleRow::PaletteRows{
        HomeAssistantConfig::paletteEntry().modeKey,
        settingsHintRow(QStringLiteral("homeAssistant.notConfigured"), QStringLiteral("Home Assistant not configured"),
                        QStringLiteral("Open Settings to enable the integration and add your URL and access token"),
                        QStringLiteral("house")),
        QStringLiteral("entity")};
    // Set up, yet nothing to offer: the failed fetch, the fetch under way or the choice of entities is why.
    r.paletteRows->whyNone = [](HaldenModule& m) -> std::optional<QString> {
        const auto* module = dynamic_cast<HomeAssistantModule*>(&m);
        if (!module || !module->isEnabled()) return std::nullopt;
        if (const auto problem = module->lastFetchProblem())
            return problem->text(QStringLiteral("Check the token in Settings > Home Assistant."));
        if (module->hasFetchedStates())
            return QStringLiteral("No entities to show. Choose them in Settings > Home Assistant.");
        if (module->isFetching() && HomeAssistantModule::baseURL(module->config().baseURL))
            return QStringLiteral("Loading entities…");
        return std::nullopt;
    };
    return r;
}

} // namespace HomeAssistantWiring
