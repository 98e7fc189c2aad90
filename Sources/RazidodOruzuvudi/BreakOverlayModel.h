#pragma once

#include "RazidodOruzuvudi/BreakSchedulerTypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What every break overlay window shows, shared by all of them. The routine module pushes the figures of each
// tick; the buttons call back through `onPostpone` and `onSkip`. Main thread.
class BreakOverlayModel : public QObject {
    Q_OBJECT
public:
    static inline const QString skipPhrase = QStringLiteral("I am skipping this break");
    static inline const QString pausePhrase = QStringLiteral("I am pausing my routine");

    using QObject::QObject;

    qint64 remainingSeconds() const { return m_remainingSeconds; }
    std::optional<BreakPauseReason> pausedBy() const { return m_pausedBy; }
    qint64 postponesLeft() const { return m_postponesLeft; }
    qint64 postponeMinutes() const { return m_postponeMinutes; }

    std::function<void()> onPostpone = [] {};
    std::function<void()> onSkip = [] {};

    // Rounds the remaining time up to whole seconds (never below 0); emits changed() only when a figure changed.
    void update(double remaining, std::optional<BreakPauseReason> pausedBy, qint64 postponesLeft, qint64 postponeMinutes);

    // "5:00"; minutes are not folded into hours ("62:05").
    QString countdownText() const;
    // "Hands off the keyboard", "Pause your music or video", or a single space while the countdown runs.
    QString holdLine() const;
    double countdownOpacity() const { return m_pausedBy ? 0.45 : 1.0; }
    double holdLineOpacity() const { return m_pausedBy ? 1.0 : 0.0; }
    // "Postpone 5 min · 2 left" or "No postponements left today".
    QString postponeLabel() const;
    bool canPostpone() const { return m_postponesLeft > 0; }

    // "Type “<phrase>” to skip." and "Type “<phrase>” to confirm."
    static QString skipInstruction();
    static QString confirmInstruction(const QString& phrase);
    // Exact: case, spaces and punctuation count; nothing is trimmed.
    static bool matches(const QString& typed, const QString& phrase) { return typed == phrase; }

Q_SIGNALS:
    void changed();

private:
    qint64 m_remainingSeconds = 0;
    std::optional<BreakPauseReason> m_pausedBy;
    qint64 m_postponesLeft = 0;
    qint64 m_postponeMinutes = 5;
};
