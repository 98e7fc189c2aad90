#include "CommandPalette/Integrations/HomeAssistantWiring.h"

#include "CommandPalette/Integrations/HomeAssistantModule.h"

namespace HomeAssistantWiring {

ModuleRow row() {
    ModuleRow r{HomeAssistantModule::moduleId, QStringLiteral("Home Assistant"), ModuleRow::EnabledSource::section,
                QStringLiteral("homeAssistant")};
    r.paletteRows = ModuleRow::PaletteRows{
        QStringLiteral("homeAssistant"),
        settingsHintRow(QStringLiteral("homeAssistant.notConfigured"), QStringLiteral("Home Assistant not configured"),
                        QStringLiteral("Open Settings to enable the integration and add your URL and access token"),
                        QStringLiteral("house"))};
    return r;
}

} // namespace HomeAssistantWiring
