/*
 * Registers the time-tracking mode with the palette, and does nothing when there is no module.
 */
#include "CommandPalette/Integrations/TimeTrackingPaletteMode.h"

#include "CommandPalette/PaletteViewModel.h"

void TimeTrackingPaletteMode::install(PaletteViewModel& palette, std::shared_ptr<TimeTrackingModule> module) {
    if (module) palette.installModeProvider(std::make_shared<TimeTrackingPaletteMode>(std::move(module)));
}
