/*
 * Passes the appearance on to the shared AppearanceService as its raw configuration value.
 */
#include "Halden/App/AppearanceManager.h"

#include "HaldenCore/UI/Theme/AppearanceService.h"

namespace AppearanceManager {

void apply(AppAppearance appearance) {
    AppearanceService::shared().setAppearanceSetting(Json::rawValue(appearance));
}

} // namespace AppearanceManager
