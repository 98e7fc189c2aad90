#include "RazidodOruzuvudi/RoutineModule.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "RazidodOruzuvudi/HomeAssistantPause.h"

RoutineModule::Services RoutineModule::Services::standard() {
    Services s;
    s.calendar = std::make_shared<NoCalendar>();
    s.hud = &HaldenHUD::shared();
    s.homeAssistantSection = [] { return ConfigManager::shared().config().homeAssistant; };
    s.fetchState = [](const QString& entity, const QString& baseURL, QObject* context,
                      std::function<void(std::optional<QString>)> done) {
        HomeAssistantPause::state(entity, baseURL, context, std::move(done));
    };
    return s;
}
