/*
 * Assembles the default services from what the platform registry offers. Without presence readings
 * the presence service stays null and the module gets no samples. The heads-up display is a shared
 * object held by plain pointer, so the module does not own it.
 */
#include "RazidodOruzuvudi/RoutineModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"
#include "RazidodOruzuvudi/BreakOverlayController.h"
#include "RazidodOruzuvudi/CalendarAvailability.h"
#include "RazidodOruzuvudi/HomeAssistantPause.h"
#include "RazidodOruzuvudi/PhraseConfirmation.h"
#include "RazidodOruzuvudi/PresenceMonitor.h"

RoutineModule::Services RoutineModule::Services::standard() {
    Services s;
    // Set first and replaced below only if the registry has a calendar store, so the module starts
    // with a calendar either way.
    s.calendar = std::make_shared<NoCalendar>();
    PlatformRegistry& platform = PlatformRegistry::shared();
    if (auto readings = platform.get<PresenceReadings>()) s.presence = std::make_unique<PresenceMonitor>(readings);
    if (auto store = platform.get<CalendarStore>()) s.calendar = std::make_shared<CalendarAvailability>(store);
    const auto windowing = platform.get<PanelWindowing>();
    s.overlay = std::make_unique<BreakOverlayController>(windowing);
    s.confirmation = std::make_unique<PhraseConfirmation>(windowing);
    s.hud = &HaldenHUD::shared();
    s.fetchState = [](const QString& entity, const QString& baseURL, QObject* context,
                      std::function<void(std::optional<QString>)> done) {
        HomeAssistantPause::state(entity, baseURL, context, std::move(done));
    };
    return s;
}
