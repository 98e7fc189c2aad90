#pragma once

#include "HaldenCore/Sections/BetterDisplayConfig.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

// Switches display profiles by the time of day: the enabled entry whose time passed most recently is active, and
// each time the active entry changes its profile is applied. An entry counts as applied once its apply did all
// it can on this system; one that failed is tried again at the next check. Automatic switches can be paused for
// a while or until resumed. Checks run at start and every 30 s on the main thread. Main thread.
class DisplayScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Applies a profile to one display (by name) or, with none, to every display, then tells `done` whether it
    // did all it can on this system. The check does not wait for it.
    using Apply = std::function<void(const DisplayProfile&, const std::optional<QString>& displayName,
                                     std::function<void(bool done)> finished)>;

    static constexpr int checkIntervalMs = 30000;
    // The end of a pause until resumed.
    static QDateTime distantFuture();

    explicit DisplayScheduler(Apply apply, Clock now = &QDateTime::currentDateTime, QObject* parent = nullptr);

    QList<DisplayScheduleEntry> schedules;
    QList<DisplayProfile> profiles;

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    bool isPaused() const;
    bool isPausedIndefinitely() const;
    std::optional<QDateTime> pausedUntil() const { return m_pausedUntil; }
    void pause(qint64 seconds);
    void pauseIndefinitely();
    void resume();
    void resetLastApplied();
    std::optional<QString> lastAppliedEntryId() const { return m_lastAppliedEntryId; }
    // The entry whose apply is under way; none when no apply is.
    std::optional<QString> applyingEntryId() const { return m_applyingEntryId; }

    std::optional<DisplayScheduleEntry> activeEntry(const QDateTime& moment) const;
    // The periodic check (the timer's tick): ends an expired pause and applies the active entry when it changed.
    void check();

private:
    void forgetApplied();
    void finishApply(quint64 round, const QString& entryId, const QString& profileName, bool done);

    Apply m_apply;
    Clock m_now;
    QPointer<QTimer> m_timer;
    std::optional<QString> m_lastAppliedEntryId;
    std::optional<QString> m_applyingEntryId;
    quint64 m_round = 0; // counts the times the applied entry was forgotten; an older apply's end is ignored
    std::optional<QDateTime> m_pausedUntil;
};
