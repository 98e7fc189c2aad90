#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The GitHub module's row: made with the standard seams, handed its section at start and on every change of it,
// activated or deactivated when its enabled flag flips; a changed section has the palette gather its items again.
namespace GitHubWiring {
ModuleRow row();
} // namespace GitHubWiring
