#pragma once

#include "CommandPalette/PaletteModeProvider.h"
#include "CommandPalette/PaletteServices.h"

#include <memory>

// The palette's timer mode: the timer's suggestions for the text typed (durations, presets, the stopwatch); the
// running countdown and stopwatch as cards above the results, counting with each tick; Backspace in the empty
// field stops them.
class TimerPaletteMode : public PaletteModeProvider {
public:
    explicit TimerPaletteMode(std::shared_ptr<PaletteTimer> timer) : m_timer(std::move(timer)) {}

    FilterMode mode() const override { return FilterMode::timer(); }
    void search(const PaletteModeSearch& search) override { search.answer({m_timer->searchItems(search.query())}); }
    QList<PaletteModeCard> cards() const override;
    int cardsRevision() const override { return m_timer->tickCount(); }
    // Cancels the countdown, else stops the stopwatch.
    bool backspaceOnEmptyField(const PaletteModeKeys& keys) override;

private:
    std::shared_ptr<PaletteTimer> m_timer;
};
