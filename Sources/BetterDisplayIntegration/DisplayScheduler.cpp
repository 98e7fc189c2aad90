/*
 * Applies the profile of whichever schedule entry is in force, looking at the clock on a timer.
 * check() ends an expired pause, finds the active entry and hands its profile to the apply
 * function, unless that entry is already applied or on its way. The result comes back in
 * finishApply(), which records success or leaves the entry open for another try. Both share
 * m_round, which grows whenever the memory of applied entries is dropped, so late results from
 * before are ignored. Fill profiles and schedules before start(), as it checks at once.
 */
#include "BetterDisplayIntegration/DisplayScheduler.h"

#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDisplayScheduler, "com.quorlin.app.DisplayScheduler")

QDateTime DisplayScheduler::distantFuture() { return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

DisplayScheduler::DisplayScheduler(Apply apply, Clock now, QObject* parent)
    : QObject(parent), m_apply(std::move(apply)), m_now(std::move(now)) {}

void DisplayScheduler::start() {
    // A second start replaces the timer, and the forgetting inside stop() lets the check below
    // apply the current entry anew.
    stop();
    // A child of the scheduler: it goes with it, and its ticks reach only a living scheduler.
    m_timer = new QTimer(this);
    m_timer->setInterval(checkIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DisplayScheduler::check);
    m_timer->start();
    check();
    qCInfo(lcDisplayScheduler, "DisplayScheduler started with %ld entries", static_cast<long>(schedules.size()));
}

// A pause is left as it is and still holds after the next start.
void DisplayScheduler::stop() {
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
    }
    forgetApplied();
}

void DisplayScheduler::resetLastApplied() { forgetApplied(); }

void DisplayScheduler::forgetApplied() {
    m_lastAppliedEntryId.reset();
    m_applyingEntryId.reset();
    // Results of applies begun before this point no longer match the round; otherwise one could
    // mark its entry as applied after it was forgotten.
    ++m_round;
}

// An end equal to the present moment is already over, in line with check(), which clears it then.
bool DisplayScheduler::isPaused() const { return m_pausedUntil && *m_pausedUntil > m_now(); }

bool DisplayScheduler::isPausedIndefinitely() const { return m_pausedUntil && *m_pausedUntil == distantFuture(); }

void DisplayScheduler::pause(qint64 seconds) {
    // A pause past the end of the calendar lasts until resumed.
    const QDateTime until = m_now().addSecs(seconds);
    m_pausedUntil = until.isValid() && until < distantFuture() ? until : distantFuture();
    qCInfo(lcDisplayScheduler, "Automations paused for %ld minutes", static_cast<long>(seconds / 60));
}

void DisplayScheduler::pauseIndefinitely() {
    m_pausedUntil = distantFuture();
    qCInfo(lcDisplayScheduler, "Automations paused until resumed");
}

void DisplayScheduler::resume() {
    m_pausedUntil.reset();
    // Makes the next check apply the entry in force even if it was applied before the pause. No
    // check runs here, so that waits for the timer.
    forgetApplied();
    qCInfo(lcDisplayScheduler, "Automations resumed");
}

// With entries at 07:00 (420) and 21:00 (1260), noon (720) gives the first. At 06:00 (360) neither
// has begun, so the 21:00 entry is returned. Disabled entries do not count, and with none enabled
// there is no result.
std::optional<DisplayScheduleEntry> DisplayScheduler::activeEntry(const QDateTime& moment) const {
    QList<DisplayScheduleEntry> enabled;
    for (const DisplayScheduleEntry& entry : schedules)
        if (entry.isEnabled) enabled << entry;
    if (enabled.isEmpty()) return std::nullopt;
    const QTime local = moment.toLocalTime().time();
    const qint64 now = qint64(local.hour()) * 60 + local.minute();
    // Entries at the same minute keep their configured order, and as the loop below keeps the last
    // match, the later one wins.
    std::stable_sort(enabled.begin(), enabled.end(), [](const DisplayScheduleEntry& a, const DisplayScheduleEntry& b) {
        return a.minutesSinceMidnight() < b.minutesSinceMidnight();
    });
    std::optional<DisplayScheduleEntry> active;
    for (const DisplayScheduleEntry& entry : enabled)
        if (entry.minutesSinceMidnight() <= now) active = entry;
    // Before the day's first entry, the day's latest entry still rules from the evening before.
    return active ? active : enabled.last();
}

void DisplayScheduler::check() {
    const QDateTime now = m_now();
    // Comes before the pause test, so the check that finds the pause expired also applies the
    // current entry.
    if (m_pausedUntil && *m_pausedUntil <= now) {
        m_pausedUntil.reset();
        forgetApplied();
        qCInfo(lcDisplayScheduler, "Pause expired, resuming automations");
    }
    if (m_pausedUntil) return;
    const std::optional<DisplayScheduleEntry> entry = activeEntry(now);
    // With nothing remembered both optionals are empty and compare unequal to any id, so the entry
    // goes ahead.
    if (!entry || entry->id == m_lastAppliedEntryId || entry->id == m_applyingEntryId) return;
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(),
                                      [&](const DisplayProfile& p) { return p.id == entry->profileId; });
    if (profile == profiles.cend()) {
        qCCritical(lcDisplayScheduler, "Schedule references unknown profile '%s'", qUtf8Printable(entry->profileId));
        return;
    }
    // Set before the call, since the apply function may report back at once and finishApply
    // ignores a result whose entry is not the one noted here.
    m_applyingEntryId = entry->id;
    const std::optional<QString> display =
        entry->displayName.isEmpty() ? std::nullopt : std::optional<QString>(entry->displayName);
    qCInfo(lcDisplayScheduler, "Applying scheduled profile '%s' for display '%s'", qUtf8Printable(profile->name),
           qUtf8Printable(display.value_or(QStringLiteral("all"))));
    if (!m_apply) return;
    QPointer<DisplayScheduler> self(this);
    // The result may come after this call, or after the scheduler itself is gone, so the id and
    // name are copied and the scheduler is held by a guarded pointer.
    m_apply(*profile, display, [self, round = m_round, id = entry->id, name = profile->name](bool done) {
        if (self) self->finishApply(round, id, name, done);
    });
}

void DisplayScheduler::finishApply(quint64 round, const QString& entryId, const QString& profileName, bool done) {
    // The round alone is not enough: if a new entry comes into force while an older apply is still
    // running, check() notes the new id within the same round, and the older result must not count
    // for it.
    if (round != m_round || m_applyingEntryId != entryId) return; // forgotten meanwhile
    // Cleared on failure too, so that the next check does not take the entry for one still on its
    // way.
    m_applyingEntryId.reset();
    if (done) {
        m_lastAppliedEntryId = entryId;
        return;
    }
    qCWarning(lcDisplayScheduler, "Couldn't apply scheduled profile '%s'; trying again at the next check",
              qUtf8Printable(profileName));
}
