/*
 * Fits the timer into the palette by turning TimerModule's rows into search answers, suggestions
 * for the general search and cards for running clocks. It adds no timer logic here: the order of
 * the rows and their action ids come from the module.
 */
#include "CommandPalette/Tools/TimerPaletteMode.h"

void TimerPaletteMode::search(const PaletteModeSearch& search) {
    QList<CommandItem> rows = m_timer->searchItems(search.query());
    if (auto unreadable = m_timer->unreadableItem(search.query())) rows.append(*unreadable);
    search.answer({rows});
}

// Rows for running clocks come first in searchItems, so with a countdown running "5m" suggests
// cancelling it at 800 and the new timer at 750. A third row is not suggested. "timer" passes the
// test but gives no rows while nothing runs.
QList<PaletteGeneralSuggestion> TimerPaletteMode::generalSuggestions(const QString& text) const {
    if (!m_timer->isTimerLikeQuery(text)) return {};
    const QList<CommandItem> rows = m_timer->searchItems(text);
    QList<PaletteGeneralSuggestion> suggestions;
    if (rows.size() > 0) suggestions.append({rows[0], 800});
    if (rows.size() > 1) suggestions.append({rows[1], 750});
    return suggestions;
}

QList<PaletteModeCard> TimerPaletteMode::cards() const {
    QList<PaletteModeCard> cards;
    // activeItems uses two action ids, so a row that does not cancel the timer is the stopwatch's.
    // A third kind of row would need its own text here.
    for (const CommandItem& row : m_timer->activeItems())
        cards.append({row, row.actionId == QLatin1String("timer.cancel") ? QStringLiteral("Cancel the timer") : QStringLiteral("Stop the stopwatch")});
    return cards;
}

bool TimerPaletteMode::backspaceOnEmptyField(const PaletteModeKeys& keys) {
    if (!m_timer->isCountdownRunning() && !m_timer->isStopwatchRunning()) return false;
    keys.post(QStringLiteral("timer"), m_timer->isCountdownRunning() ? QStringLiteral("timer.cancel") : QStringLiteral("timer.stopwatch.stop"));
    return true;
}
