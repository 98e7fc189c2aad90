/*
 * Holds the figures of the current break and turns them into the texts the overlay shows. update()
 * stores all four figures before it signals once, and the text functions compute from the stored
 * figures on every call, so no derived text can go stale.
 */
#include "RazidodOruzuvudi/BreakOverlayModel.h"

#include <cmath>
#include <limits>

void BreakOverlayModel::update(double remaining, std::optional<BreakPauseReason> pausedBy, qint64 postponesLeft,
                               qint64 postponeMinutes) {
    const double up = std::ceil(remaining);
    // The negated test also turns NaN into 0. The cap comes before the cast because converting a
    // double beyond the qint64 range is undefined. 299.2 becomes 300 and shows as 5:00; 0.3 still
    // shows as 0:01.
    const qint64 seconds = !(up > 0) ? 0 : up >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(up);
    if (seconds == m_remainingSeconds && pausedBy == m_pausedBy && postponesLeft == m_postponesLeft &&
        postponeMinutes == m_postponeMinutes)
        return;
    m_remainingSeconds = seconds;
    m_pausedBy = pausedBy;
    m_postponesLeft = postponesLeft;
    m_postponeMinutes = postponeMinutes;
    Q_EMIT changed();
}

QString BreakOverlayModel::countdownText() const {
    return QStringLiteral("%1:%2").arg(m_remainingSeconds / 60).arg(m_remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

QString BreakOverlayModel::holdLine() const {
    if (!m_pausedBy) return QStringLiteral(" ");
    return *m_pausedBy == BreakPauseReason::input ? QStringLiteral("Hands off the keyboard")
                                                  : QStringLiteral("Pause your music or video");
}

QString BreakOverlayModel::postponeLabel() const {
    if (m_postponesLeft < 1) return QStringLiteral("No postponements left today");
    return QStringLiteral("Postpone %1 min \u00B7 %2 left").arg(m_postponeMinutes).arg(m_postponesLeft);
}

QString BreakOverlayModel::skipInstruction() {
    return QStringLiteral("Type \u201C") + skipPhrase + QStringLiteral("\u201D to skip.");
}

QString BreakOverlayModel::confirmInstruction(const QString& phrase) {
    return QStringLiteral("Type \u201C") + phrase + QStringLiteral("\u201D to confirm.");
}
