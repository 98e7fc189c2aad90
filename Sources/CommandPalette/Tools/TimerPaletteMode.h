#pragma once

#include "CommandPalette/PaletteModeProvider.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QList>
#include <QString>

#include <memory>

// The timer and stopwatch of the palette tools.
class PaletteTimer {
public:
    virtual ~PaletteTimer() = default;
    virtual bool isTimerLikeQuery(const QString& text) = 0;
    virtual QList<CommandItem> searchItems(const QString& query) = 0;
    // The row that says text cannot be read as a time; none when it can (or is empty).
    virtual std::optional<CommandItem> unreadableItem(const QString& query) = 0;
    virtual bool isCountdownRunning() const = 0;
    virtual bool isStopwatchRunning() const = 0;
    // The running countdown and stopwatch as cards above the results.
    virtual QList<CommandItem> activeItems() const = 0;
    // Grows with each tick of the running countdown or stopwatch, so that their cards count down.
    virtual int tickCount() const = 0;
};

// The palette's timer mode: the timer's suggestions for the text typed (durations, presets, the stopwatch); the
// running countdown and stopwatch as cards above the results, counting with each tick; Backspace in the empty
// field stops them.
class TimerPaletteMode : public PaletteModeProvider {
public:
    explicit TimerPaletteMode(std::shared_ptr<PaletteTimer> timer) : m_timer(std::move(timer)) {}

    FilterMode mode() const override { return FilterMode::timer(); }
    // Text it cannot read gets a row saying so, after what runs.
    void search(const PaletteModeSearch& search) override;
    std::optional<GeneralSearchSource> generalSource() const override { return GeneralSearchSource::timer(); }
    QList<PaletteGeneralSuggestion> generalSuggestions(const QString& text) const override;
    QList<PaletteModeCard> cards() const override;
    int cardsRevision() const override { return m_timer->tickCount(); }
    // Cancels the countdown, else stops the stopwatch.
    bool backspaceOnEmptyField(const PaletteModeKeys& keys) override;

private:
    std::shared_ptr<PaletteTimer> m_timer;
};
