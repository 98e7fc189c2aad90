#include "Platform/PlatformRegistry.h"
#include "RazidodOruzuvudi/CalendarAvailability.h"
#include "RazidodOruzuvudi/PresenceMonitor.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "Support/FakeCalendarStore.h"
#include "Support/FakePresenceReadings.h"

#include <gtest/gtest.h>

namespace {

// The module's standard services take the desktop's presence readings and calendar store when the platform has
// them, and do without them otherwise.
TEST(RoutineServices, TheDesktopsPresenceAndCalendarFeedTheModule) {
    PlatformRegistry& platform = PlatformRegistry::shared();
    platform.set<PresenceReadings>(std::make_shared<FakePresenceReadings>());
    platform.set<CalendarStore>(std::make_shared<FakeCalendarStore>());
    {
        const RoutineModule::Services services = RoutineModule::Services::standard();
        EXPECT_NE(dynamic_cast<PresenceMonitor*>(services.presence.get()), nullptr);
        EXPECT_NE(dynamic_cast<CalendarAvailability*>(services.calendar.get()), nullptr);
    }
    platform.reset<PresenceReadings>();
    platform.reset<CalendarStore>();
    const RoutineModule::Services services = RoutineModule::Services::standard();
    EXPECT_EQ(services.presence, nullptr);
    EXPECT_NE(dynamic_cast<NoCalendar*>(services.calendar.get()), nullptr);
}

} // namespace
