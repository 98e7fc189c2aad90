#pragma once

#include "CommandPalette/PaletteModeProvider.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"

#include <memory>

// The palette's time-tracking mode: the entry the text typed would log, and the projects to log it on. The row
// selected stays selected while the text changes, so a project chosen with the arrows keeps its place.
class TimeTrackingPaletteMode : public PaletteModeProvider {
public:
    explicit TimeTrackingPaletteMode(std::shared_ptr<TimeTrackingModule> module) : m_module(std::move(module)) {}

    FilterMode mode() const override { return FilterMode::of(TimeTrackingConfig::paletteEntry()); }
    void search(const PaletteModeSearch& search) override {
        PaletteModeAnswer answer{m_module->searchItems(search.query())};
        answer.keepSelection = true;
        search.answer(answer);
    }

    static void install(PaletteViewModel& palette, std::shared_ptr<TimeTrackingModule> module);

private:
    std::shared_ptr<TimeTrackingModule> m_module;
};
