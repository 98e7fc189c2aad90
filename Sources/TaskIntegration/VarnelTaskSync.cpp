/*
 * Runs synchronisation passes between the local task store and the task server. A request through
 * syncNow leads to runPasses and runPass; pushNext then sends local completion changes one by one,
 * pull fetches and merges pages, and finishPass, failPass or endCancelled closes the pass. A pass
 * continues from one network callback to the next and compares its generation with m_generation
 * each time, so configure, holdForKeyring and stop cancel it by raising that number. The stored
 * state links the two halves: it holds the list cursor and the last known status and save stamp of
 * server tasks.
 */
#include "TaskIntegration/VarnelTaskSync.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/SystemWake.h"
#include "TaskIntegration/DecimalText.h"
#include "TaskIntegration/TaskLogging.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

const QString varnelSource = QStringLiteral("varnel");
const QString linkPrefix = QStringLiteral("task-");

// Pieces that are empty or do not parse are left out without an error, so callers have to check
// how many numbers came back.
QList<qint64> integerPieces(const QString& text, QChar separator) {
    QList<qint64> numbers;
    for (const QString& piece : text.split(separator, Qt::SkipEmptyParts))
        if (const auto n = parseSignedDecimal(piece)) numbers.append(*n);
    return numbers;
}

// Strips slashes at both ends, so a URL typed with and without a final "/" gives the same key and
// the same stored serverURL.
QString trimmedURL(const QString& text) {
    QString url = text.trimmed();
    qsizetype start = 0, end = url.size();
    while (start < end && url[start] == QLatin1Char('/')) ++start;
    while (end > start && url[end - 1] == QLatin1Char('/')) --end;
    return url.mid(start, end - start);
}

} // namespace

// One synchronisation pass: its client and generation, and where the push stands.
struct VarnelTaskSync::Pass {
    // A copy, so configure may replace or drop m_client while this pass still waits for an answer.
    VarnelClient client;
    // m_generation when the pass began; once the two differ, the pass is cancelled.
    qint64 generation = 0;
    // The ids as they were at the start, since the store can change between two answers.
    QList<QUuid> ids;
    qsizetype next = 0;
    // The cursor of the latest list request; pull compares the answer's nextSince with it.
    qint64 cursorSent = 0;
    std::function<void()> done;
};

VarnelTaskSync::VarnelTaskSync(TaskStore& store, const QString& directory, VarnelTransport transport, VarnelSyncTiming timing,
                               TaskCalendar calendar, TaskClock clock, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_statePath(QDir(directory.isEmpty() ? TaskStore::defaultDirectory() : directory).filePath(VarnelSyncState::fileName)),
      m_transport(std::move(transport)),
      m_timing(timing),
      m_calendar(std::move(calendar)),
      m_clock(std::move(clock)),
      m_state(VarnelSyncState::load(m_statePath)) {
    // Sets the interval without starting the timer; start does that.
    m_timer.setInterval(m_timing.passIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &VarnelTaskSync::syncNow);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_timing.debounceDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, &VarnelTaskSync::syncNow);
}

VarnelTaskSync::~VarnelTaskSync() = default;

void VarnelTaskSync::setStatus(const VarnelSyncStatus& status) {
    // Repeating the same status emits nothing, so listeners hear just real changes.
    if (m_status == status) return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

// A failed write is logged by save and the pass goes on; the state in memory stays valid and the
// next save writes all of it again.
void VarnelTaskSync::saveState() { m_state.save(m_statePath); }

void VarnelTaskSync::holdForKeyring(const QString& message) {
    m_configuredKey.reset(); // the next configure applies, whatever it holds
    // Dropping the client stops new passes, but one in flight has its own copy and ends through
    // the generation.
    ++m_generation;
    m_client.reset();
    setStatus(VarnelSyncStatus::failed(message));
}

void VarnelTaskSync::configure(const QString& serverURL, const std::optional<QString>& token) {
    const QString url = trimmedURL(serverURL);
    // The line break keeps URL and token apart in the key. A missing token and an empty one give
    // the same key, and both switch the synchronisation off.
    const QString key = url + QLatin1Char('\n') + token.value_or(QString());
    if (m_configuredKey == key) return;
    m_configuredKey = key;
    ++m_generation; // a pass in flight ends at its next checkpoint
    resetBackoff();   // a new server or token earns a fresh start

    if (url.isEmpty() || !token || token->isEmpty()) {
        m_client.reset();
        setStatus(VarnelSyncStatus::off());
        return;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = url.left(url.indexOf(QLatin1Char(':'))); // as written: "HTTP" is not "http"
    const bool usable = parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                        !parsed.host().isEmpty();
    if (!usable) {
        m_client.reset();
        setStatus(VarnelSyncStatus::failed(invalidURLMessage));
        return;
    }
    // Cursor and known statuses mean something for one server only, so another URL starts from 0.
    // A new token for the same URL keeps them.
    if (m_state.serverURL != url) {
        m_state = VarnelSyncState{url, 0, {}};
        saveState();
    }
    m_client.emplace(parsed, *token, m_transport);
    setStatus(VarnelSyncStatus::idle());
    // Before start this request is ignored and the status stays idle; start then makes its own.
    syncNow();
}

void VarnelTaskSync::start() {
    if (m_running) return;
    m_running = true;
    m_timer.start();
    const auto wake = m_systemWake ? m_systemWake : PlatformRegistry::shared().get<SystemWake>();
    if (wake) {
        auto subscription = wake->observeDidWake([self = QPointer<VarnelTaskSync>(this)] {
            if (!self) return;
            // The pass waits wakeDelayMs after waking. The timer is bound to the object, so it
            // does not fire once that is destroyed.
            QTimer::singleShot(self->m_timing.wakeDelayMs, self, &VarnelTaskSync::syncNow);
        });
        if (subscription) m_wakeSubscription = std::move(*subscription);
        else qCInfo(lcVarnelSync, "Wake notifications are not available: %s", qUtf8Printable(subscription.error().description()));
    }
    m_storeObservation = connect(&m_store, &TaskStore::tasksChanged, this, &VarnelTaskSync::localTasksChanged);
    syncNow();
}

void VarnelTaskSync::stop() {
    m_running = false;
    // m_inFlight stays set until the cancelled pass has ended. If start is called before that, its
    // request becomes m_pending and runs afterwards, so two passes never overlap.
    ++m_generation;
    m_timer.stop();
    m_wakeSubscription.reset();
    disconnect(m_storeObservation);
    m_debounce.stop();
    // A pass in flight ends at its next checkpoint without touching anything; it does not stay "syncing".
    if (m_inFlight && m_status.kind == VarnelSyncStatus::Kind::syncing) setStatus(m_statusBeforePass);
}

void VarnelTaskSync::localTasksChanged() {
    // Changes announced while a pulled page is being merged came from the server and must not
    // request another pass.
    if (!m_running || !m_client || m_applyingPull) return;
    // Each further change restarts the wait, so a burst of edits leads to one request.
    m_debounce.start();
}

void VarnelTaskSync::syncNow() {
    if (!m_running || !m_client) return;
    if (m_inFlight) {
        m_pending = true;
        return;
    }
    // Set before the pass is queued, so a second request in the same turn of the event loop
    // becomes pending and does not queue another pass.
    m_inFlight = true;
    QTimer::singleShot(0, this, &VarnelTaskSync::runPasses);
}

void VarnelTaskSync::runPasses() {
    if (!m_running) {
        m_inFlight = false;
        return;
    }
    // Requests made up to here are covered by the pass about to start; later ones set the flag
    // again and lead to one follow-up pass, however many they are.
    m_pending = false;
    runPass([this] {
        if (m_pending && m_running) runPasses();
        else m_inFlight = false;
    });
}

void VarnelTaskSync::runPass(std::function<void()> done) {
    // The client may have been dropped between the request and this queued call.
    if (!m_client) {
        done();
        return;
    }
    auto pass = std::make_shared<Pass>(Pass{*m_client, m_generation, {}, 0, 0, std::move(done)});
    m_statusBeforePass = m_status;
    setStatus(VarnelSyncStatus::syncing());
    for (const QuorlinTask& t : m_store.tasks()) pass->ids.append(t.id);
    pushNext(pass);
}

void VarnelTaskSync::pushNext(const std::shared_ptr<Pass>& pass) {
    // Skips tasks with nothing to send, sends at most one request and returns; the answer's
    // callback calls pushNext again. Each task is read anew by id, because it may have changed or
    // gone since the pass began.
    while (pass->next < pass->ids.size()) {
        const auto task = m_store.task(pass->ids[pass->next++]);
        if (!task || task->deletedAt) continue;
        const auto serverId = varnelID(*task);
        if (!serverId) continue;
        const QString key = QString::number(*serverId);
        const auto known = m_state.known.find(key);
        // Without a last known status there is nothing to compare with; a pull has to record the
        // task first.
        if (known == m_state.known.end()) continue;
        const QString local = task->completedAt ? QStringLiteral("done") : QStringLiteral("open");
        // Known "open" and completed here: "done" is sent. Once the server's answer is stored as
        // the known status, the next pass finds no difference.
        if (local == known->status) continue;

        pass->client.setStatus(local, *serverId, [self = QPointer<VarnelTaskSync>(this), pass, key](auto result) {
            if (!self) return;
            if (self->m_generation != pass->generation) return self->endCancelled(pass);
            if (!result) return self->failPass(pass, result.error());
            if (*result) {
                // Keeps the old save stamp on purpose: the answer's title, notes and due date are
                // not merged here. With the new stamp stored, apply would take that content as
                // already merged and skip it.
                const std::optional<QString> savedAt = self->m_state.known.value(key).savedAt;
                self->m_state.known.insert(key, {(*result)->status, savedAt});
            } else {
                self->m_state.known.remove(key); // the server no longer has the task
            }
            // Saved after each answer, so a restart in the middle of the push does not send the
            // finished ones again.
            self->saveState();
            self->pushNext(pass);
        });
        return;
    }
    // Pulling comes last, so the pages are requested after the local completions have been sent.
    pull(pass);
}

void VarnelTaskSync::pull(const std::shared_ptr<Pass>& pass) {
    pass->cursorSent = m_state.cursor;
    pass->client.tasks(pass->cursorSent, pageLimit, [self = QPointer<VarnelTaskSync>(this), pass](auto result) {
        if (!self) return;
        if (self->m_generation != pass->generation) return self->endCancelled(pass);
        if (!result) return self->failPass(pass, result.error());
        self->m_applyingPull = true;
        for (const VarnelTask& task : std::as_const(result->tasks)) self->apply(task);
        self->m_applyingPull = false;
        // The cursor moves after the whole page has been merged, and known statuses and cursor are
        // saved together.
        self->m_state.cursor = result->nextSince;
        self->saveState();
        // A further page needs a cursor that has grown. If 40 was sent and the answer says more
        // with nextSince 40, the pass ends here; asking again would repeat the same request
        // without end.
        if (result->more && result->nextSince > pass->cursorSent) self->pull(pass);
        else self->finishPass(pass);
    });
}

void VarnelTaskSync::finishPass(const std::shared_ptr<Pass>& pass) {
    // Has to come before resetBackoff, which clears m_loggedError.
    if (m_loggedError) qCInfo(lcVarnelSync, "Varnel sync works again");
    resetBackoff();
    setStatus(VarnelSyncStatus::synced(m_clock()));
    pass->done();
}

void VarnelTaskSync::failPass(const std::shared_ptr<Pass>& pass, const VarnelCallError& error) {
    if (m_loggedError != error.message) {
        qCCritical(lcVarnelSync, "Varnel sync failed: %s", qUtf8Printable(error.message));
        m_loggedError = error.message;
    }
    // 1, 2, 4 … times the first step, never past the limit; the shift stops growing once the limit is reached.
    const int doublings = std::min(m_failedPasses++, 30);
    // With the default timing, failures in a row wait 1, 2, 4, 8 and 16 minutes; the sixth would
    // be 32 and is cut to 30. The 64-bit shift keeps large doublings from overflowing before the
    // limit applies.
    const qint64 delay = std::min<qint64>(qint64(m_timing.backoffFirstMs) << doublings, m_timing.backoffLimitMs);
    m_timer.setInterval(int(delay));
    if (m_timer.isActive()) m_timer.start(); // counts from this failure
    setStatus(VarnelSyncStatus::failed(error.message));
    pass->done();
}

void VarnelTaskSync::resetBackoff() {
    m_failedPasses = 0;
    m_loggedError.reset();
    // At the normal interval the timer is left alone, so a successful pass does not restart its
    // countdown.
    if (m_timer.interval() == m_timing.passIntervalMs) return;
    m_timer.setInterval(m_timing.passIntervalMs);
    if (m_timer.isActive()) m_timer.start();
}

void VarnelTaskSync::endCancelled(const std::shared_ptr<Pass>& pass) {
    // configure, holdForKeyring or stop may have published a newer status already; just a leftover
    // "syncing" is taken back. A cancelled pass does not count as a failure.
    if (m_status.kind == VarnelSyncStatus::Kind::syncing) setStatus(m_statusBeforePass);
    pass->done();
}

// Merges one server task. Content and completion are judged separately, each against what was last
// known, so that a local change is overwritten just where the server's side has changed. Without a
// local counterpart, an open task is created; one with another status is merely remembered.
void VarnelTaskSync::apply(const VarnelTask& r) {
    const QString key = QString::number(r.id);
    const QString link = linkPrefix + key;
    const auto knownIt = m_state.known.constFind(key);
    const std::optional<VarnelSyncState::Known> known =
        knownIt == m_state.known.constEnd() ? std::nullopt : std::optional<VarnelSyncState::Known>(*knownIt);
    const std::optional<DueDate> due = r.due ? parseDue(*r.due, m_calendar) : std::nullopt;
    const std::optional<QString> notes = localNotes(r.notes, r.link);

    std::optional<QuorlinTask> twin;
    for (const QuorlinTask& t : m_store.tasks()) {
        if (t.source == varnelSource && t.externalId == link) {
            twin = t;
            break;
        }
    }

    if (twin) {
        const std::optional<QString> knownSavedAt = known ? known->savedAt : std::nullopt;
        // The same stamp means the content was merged before, so local edits to it stay. Two
        // missing stamps count as equal.
        if (knownSavedAt != r.savedAt) {
            TaskPatch content;
            content.title = r.title;
            content.notes = notes;
            if (!notes) content.clearNotes = true;
            // A missing or unreadable due date leaves the local one as it is, whereas missing
            // notes clear the local notes.
            if (due) {
                content.dueAt = due->date;
                content.dueHasTime = due->hasTime;
            }
            content.deleted = false; // lifts a local deletion
            if (auto updated = m_store.update(twin->id, content); !updated)
                qCCritical(lcVarnelSync, "Could not update varnel task %lld: %s", qlonglong(r.id), qUtf8Printable(description(updated.error())));
        }
        // Compared with the known status, not with the local task. If the server still says "open"
        // as before and the task was completed here meanwhile, the completion stays and the next
        // push sends it.
        if (!known || known->status != r.status) {
            const auto current = m_store.task(twin->id);
            const bool localDone = current && current->completedAt.has_value();
            // Any word other than "done" counts as not completed.
            const bool remoteDone = r.status == QLatin1String("done");
            if (localDone != remoteDone) {
                TaskPatch completion;
                completion.completed = remoteDone;
                if (auto changed = m_store.update(twin->id, completion); !changed)
                    qCCritical(lcVarnelSync, "Could not change varnel task %lld: %s", qlonglong(r.id), qUtf8Printable(description(changed.error())));
            }
        }
    } else if (r.status == QLatin1String("open")) {
        TaskInput input;
        input.title = r.title;
        input.notes = notes;
        if (due) {
            input.dueAt = due->date;
            input.dueHasTime = due->hasTime;
        }
        input.source = varnelSource;
        input.externalId = link;
        if (auto created = m_store.create(input); !created)
            qCCritical(lcVarnelSync, "Could not create varnel task %lld: %s", qlonglong(r.id), qUtf8Printable(description(created.error())));
    }
    // Recorded for tasks without a local counterpart too; later pushes and pulls compare against
    // this entry.
    m_state.known.insert(key, {r.status, r.savedAt});
}

// Reads a date with an optional time and gives nothing when a part is missing or far out of range.
// A date alone is set to 12:00 with hasTime false.
std::optional<VarnelTaskSync::DueDate> VarnelTaskSync::parseDue(const QString& text, const TaskCalendar& calendar) {
    // Split once at the first "T", dropping empty pieces: the date part, then the time part if any.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    QStringList pieces;
    for (const QString& piece : {t < 0 ? text : text.left(t), t < 0 ? QString() : text.mid(t + 1)})
        if (!piece.isEmpty()) pieces.append(piece);
    if (pieces.isEmpty()) return std::nullopt;

    const QList<qint64> date = integerPieces(pieces[0], QLatin1Char('-'));
    if (date.size() != 3) return std::nullopt;
    qint64 hour = 12, minute = 0;
    const bool hasTime = pieces.size() > 1;
    if (hasTime) {
        const QList<qint64> time = integerPieces(pieces[1], QLatin1Char(':'));
        // Hour and minute are required; further pieces such as seconds are ignored.
        if (time.size() < 2) return std::nullopt;
        hour = time[0];
        minute = time[1];
    }
    // Components out of range roll over into the next unit, as the calendar does.
    if (date[0] < -100000 || date[0] > 100000 || std::abs(date[1]) > 1200000 || std::abs(date[2]) > 36500000 ||
        std::abs(hour) > 876000 || std::abs(minute) > 52560000)
        return std::nullopt;
    // Counting from 1 January lets months and days roll over: "2024-02-31" is 1 February plus 30
    // days, so 2 March. The range check above keeps the conversions to int within bounds.
    QDate day = QDate(int(date[0]), 1, 1).addMonths(int(date[1] - 1)).addDays(date[2] - 1);
    qint64 minutes = hour * 60 + minute;
    // Rounds down for negative values too, so the rest lies between 0 and 1439. 24:30 is 1470
    // minutes: shift 1, rest 30, so 00:30 the next day. -30 minutes: shift -1, rest 1410, so 23:30
    // the day before.
    qint64 dayShift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    minutes -= dayShift * 1440;
    day = day.addDays(dayShift);
    // QDate has no year 0, so a date such as "0-01-01" ends here.
    if (!day.isValid()) return std::nullopt;
    return DueDate{calendar.momentAt(day, QTime(int(minutes / 60), int(minutes % 60))), hasTime};
}

std::optional<qint64> VarnelTaskSync::varnelID(const QuorlinTask& task) {
    // "task-42" gives 42 if the source matches too; tasks from elsewhere give nothing and are
    // never pushed.
    if (task.source != varnelSource || !task.externalId || !task.externalId->startsWith(linkPrefix)) return std::nullopt;
    return parseSignedDecimal(task.externalId->mid(linkPrefix.size()));
}

// Puts the link on its own line below the notes, as both share one local field. If both are
// missing or empty the result is none, which apply takes as an order to clear the notes.
std::optional<QString> VarnelTaskSync::localNotes(const std::optional<QString>& notes, const std::optional<QString>& link) {
    QStringList parts;
    for (const auto& part : {notes, link})
        if (part && !part->isEmpty()) parts.append(*part);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('\n'));
}
