#pragma once

#include "CommandPalette/PaletteModeProvider.h"
#include "HaldenCore/Sections/WhatsAppConfig.h"

// The palette's WhatsApp mode: the contacts whose names hold the text typed (used ones first), else those the
// text matches fuzzily; the way to the settings while the integration is off.
class WhatsAppPaletteMode : public PaletteModeProvider {
public:
    FilterMode mode() const override { return FilterMode::of(WhatsAppConfig::paletteEntry()); }
    void search(const PaletteModeSearch& search) override;
    // Tab on a contact: the mode, with the contact's name typed.
    bool tabOnRow(PaletteViewModel& palette, const CommandItem& row) override;

    static void install(PaletteViewModel& palette);
};
