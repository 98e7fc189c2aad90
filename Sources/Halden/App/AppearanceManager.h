#pragma once

#include "HaldenCore/Sections/GeneralConfig.h"

// The one place that turns the configured appearance into the application's appearance.
namespace AppearanceManager {
// automatic follows the desktop; light and dark force that appearance on every window.
void apply(AppAppearance appearance);
} // namespace AppearanceManager
