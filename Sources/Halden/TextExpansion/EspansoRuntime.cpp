/*
 * Turns file changes and rewritten settings into spaced restarts of Espanso, and tracks whether it
 * runs, what it loaded and why a start failed. Methods copy m_setup, hand blocking work to a
 * worker, then update members and emit signals when the result is back on the main thread.
 * Requests enter through requestApply, which starts a loop of runPass, applyStep and finishPass,
 * one pass at a time until nothing is queued. Workers read the current on and busy state from
 * shared atomic flags. Launches, probes and restarts do nothing until refreshSetup has found a
 * binary.
 */
#include "Halden/TextExpansion/EspansoRuntime.h"

#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/EspansoSettingsDocument.h"
#include "HaldenCore/Services/ConfigBackup.h"
#include "HaldenCore/Services/ConfigFileWatcher.h"
#include "HaldenCore/Services/RunningExecutable.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include "HaldenCore/Core/WorkerTask.h"

Q_LOGGING_CATEGORY(lcEspanso, "com.quorlin.app.Espanso")

namespace {

constexpr qint64 logTailBytes = 65536;

QString settingsFileOf(const EspansoSetup& setup) { return setup.settingsFile(); }

} // namespace

EspansoRuntime& EspansoRuntime::shared() {
    // Held by pointer and never deleted, so no destructor runs for it at exit. Discovery is only
    // started here; setup() stays empty until the worker's result arrives.
    static EspansoRuntime* runtime = [] {
        auto* created = new EspansoRuntime();
        created->refreshSetup();
        return created;
    }();
    return *runtime;
}

EspansoRuntime::EspansoRuntime(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    if (!m_environment.discover) m_environment.discover = [] { return EspansoSetup::discover(); };
    m_clock.start();
}

// Defined here because the header only forward-declares ConfigFileWatcher, and destroying the
// unique_ptr needs the complete type.
EspansoRuntime::~EspansoRuntime() = default;

void EspansoRuntime::setBusy(bool busy) {
    // Status probes read this copy on a worker, to leave unseen processes alone during a launch or
    // an apply.
    m_busyFlag->store(busy);
    if (m_isBusy == busy) return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void EspansoRuntime::setRunning(bool running) {
    if (m_isRunning == running) return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

// MARK: switching and discovery

void EspansoRuntime::setEnabled(bool enabled) {
    if (enabled == m_isEnabled) return;
    // Set before refreshSetup, whose continuations skip the clean-up and the watcher while this is
    // false.
    m_isEnabled = enabled;
    m_enabledFlag->store(enabled);
    if (enabled) {
        // The clean-up and the headless write may both rewrite files; their requests merge into one apply.
        ++m_applyHold;
        // The release comes last, after both rewrites had their chance to request an apply. The
        // hold is a counter: on, off and on again in quick succession makes it 2, and only the
        // second release lets a held request through.
        refreshSetup([this] {
            makeHeadless([this] {
                releaseApplyHold();
                refreshStatus();
            });
        });
        return;
    }
    m_watcher.reset();
    m_watchedFiles.clear();
    m_appliedFiles.reset();
    m_applyQueued = false;
    // Emptied before the callbacks run, so an answer that calls nextApply adds to a new list and
    // doesn't disturb this loop.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter& waiter : waiters) waiter.answer(ApplyResult::of(ApplyResult::Kind::notRunning));
}

// Discovers on a worker, publishes the set-up, cleans the match file if switched on, then updates
// the watcher; done runs last. While switched off, no file is rewritten here.
void EspansoRuntime::refreshSetup(std::function<void()> done) {
    runOnWorker<EspansoSetup>(this, m_environment.discover, [this, done](EspansoSetup found) {
        m_setup = found;
        Q_EMIT setupChanged();
        auto finish = [this, done] { refreshWatcher(done); };
        if (!m_isEnabled) return finish();
        runOnWorker<bool>(this, [found] { return removeLegacyRightArrows(found); }, [this, finish](bool rewritten) {
            if (rewritten) scheduleApply();
            finish();
        });
    });
}

// MARK: headless settings and launch

bool EspansoRuntime::writeHeadlessSettings(const QString& settingsFile) {
    // The outer test is for failure, the inner value says whether the file was rewritten. Both a
    // failure and an unchanged file return false, so neither makes makeHeadless request an apply.
    const auto written = EspansoSettingsDocument::makeHeadless(settingsFile);
    if (!written) {
        qCCritical(lcEspanso, "Couldn't write Espanso's headless settings: %s", qUtf8Printable(written.error().description()));
        return false;
    }
    return *written;
}

// A failure is only logged; the launch or restart that follows goes ahead.
void EspansoRuntime::prepareLaunch(const EspansoSetup& setup) {
    if (const auto marked = setup.skipFirstRunScreens(); !marked)
        qCCritical(lcEspanso, "Couldn't mark Espanso's first-run screens as seen: %s", qUtf8Printable(marked.error()));
}

// True only after a successful write, because it makes the caller force an apply. A missing,
// unreadable or unparsable file, or one with nothing to remove, is left as it is.
bool EspansoRuntime::removeLegacyRightArrows(const EspansoSetup& setup) {
    const QString path = setup.matchesFile();
    if (!QFileInfo::exists(path)) return false;
    const auto text = readEspansoFile(path, QString());
    if (!text) return false;
    const auto document = EspansoMatchDocument::parse(*text);
    if (!document) return false;
    const auto cleaned = document->removingLegacyRightArrows();
    if (!cleaned || !*cleaned) return false;
    // No write without the backup.
    if (const auto backup = ConfigBackup::save(path, QStringLiteral("Espanso")); !backup) {
        qCCritical(lcEspanso, "Couldn't remove Right Arrow entries: %s", qUtf8Printable(backup.error().description()));
        return false;
    }
    if (const auto written = (*cleaned)->write(path, *text); !written) {
        qCCritical(lcEspanso, "Couldn't remove Right Arrow entries: %s", qUtf8Printable(written.error().description()));
        return false;
    }
    return true;
}

void EspansoRuntime::makeHeadless(std::function<void()> done) {
    // done runs on this path too: setEnabled depends on it to release the apply hold.
    if (!m_isEnabled || !m_setup || !m_setup->binary) {
        if (done) done();
        return;
    }
    const QString file = settingsFileOf(*m_setup);
    runOnWorker<bool>(this, [file] { return writeHeadlessSettings(file); }, [this, done](bool rewritten) {
        if (rewritten) scheduleApply();
        if (done) done();
    });
}

void EspansoRuntime::start(std::function<void()> done) {
    if (!m_setup || !m_setup->binary) {
        if (done) done();
        return;
    }
    const EspansoSetup setup = *m_setup;
    setBusy(true);
    runOnWorker<std::optional<QString>>(this,
        [setup] {
            // Both steps come before the process starts, so the returned flag can be ignored: a
            // fresh process needs no apply to see the new settings.
            writeHeadlessSettings(settingsFileOf(setup));
            prepareLaunch(setup);
            return EspansoCLI::start(*setup.binary);
        },
        [this, done](std::optional<QString> failure) {
            if (m_startError != failure) {
                m_startError = failure;
                Q_EMIT startErrorChanged();
            }
            // An apply pass may be under way or waiting out its spacing; busy then has to stay on
            // until endLoop.
            setBusy(m_applyRunning);
            refreshStatus([this, done] { refreshLoadedMatches([done](const auto&) { if (done) done(); }); });
        });
}

// MARK: status and unseen processes

bool EspansoRuntime::restartOrphaned(const EspansoSetup& setup, const std::function<bool()>& shouldProceed) const {
    // True means a restart was attempted, not that it worked, so callers ask isRunning again
    // afterwards.
    if (!setup.binary) return false;
    const QList<qint32> candidates =
        RunningExecutable::pids(*setup.binary, m_environment.orphanMinimumAgeSeconds, m_environment.processes);
    QList<qint32> kept;
    for (qint32 pid : candidates) {
        // Pid 1 is the system's first process, and 0 or negative values address whole groups in
        // Unix signal calls, so none of them may reach the stop below.
        if (pid < 2) continue;
        const auto arguments = RunningExecutable::arguments(pid, m_environment.processes);
        if (!arguments || arguments->size() < 2) continue;
        const QString role = arguments->at(1);
        if (role == QLatin1String("launcher") || role == QLatin1String("daemon") || role == QLatin1String("worker")) kept.append(pid);
    }
    if (kept.isEmpty() || EspansoCLI::isRunning(*setup.binary)) return false;
    // Asked after the blocking calls above, so a switch-off or a launch that came in meanwhile
    // still counts.
    if (!shouldProceed()) return false;
    // At most one such restart per spacing, so a helper that keeps failing is not restarted in a loop.
    const qint64 now = m_clock.elapsed();
    const qint64 last = m_lastOrphanRestartMs->load();
    // -1 means no such restart yet. With a spacing of 60000, a last restart at 10000 blocks one at
    // 50000 (40000 elapsed) but not one at 70000, where exactly the spacing has passed.
    if (last >= 0 && now - last < m_environment.orphanRestartSpacingMs) return false;
    // Stored before the attempt, so a start that fails uses up the spacing too.
    m_lastOrphanRestartMs->store(now);

    QStringList pids;
    for (qint32 pid : kept) pids.append(QString::number(pid));
    qCInfo(lcEspanso, "Restarting Espanso that status can't see, pids %s", qUtf8Printable(pids.join(QStringLiteral(", "))));
    RunningExecutable::stop(kept, 3, m_environment.processes);
    writeHeadlessSettings(settingsFileOf(setup));
    prepareLaunch(setup);
    if (const auto failure = EspansoCLI::start(*setup.binary))
        qCCritical(lcEspanso, "Couldn't start Espanso: %s", qUtf8Printable(*failure));
    return true;
}

void EspansoRuntime::refreshStatus(std::function<void()> done) {
    // A second caller doesn't wait for the running probe: its done runs at once, with the state as
    // last known.
    if (m_isRefreshingStatus) {
        if (done) done();
        return;
    }
    m_isRefreshingStatus = true;
    auto probe = [this, done] {
        const std::optional<EspansoSetup> setup = m_setup;
        const auto enabled = m_enabledFlag;
        const auto busy = m_busyFlag;
        runOnWorker<std::pair<bool, EspansoSecureInput>>(this,
            [this, setup, enabled, busy] {
                auto secureInput = [&]() {
                    const auto log = setup ? setup->logFile() : std::nullopt;
                    return log ? EspansoSecureInput::read(*log, logTailBytes) : EspansoSecureInput::off();
                };
                if (!setup || !setup->binary) return std::pair{false, EspansoSecureInput::off()};
                if (EspansoCLI::isRunning(*setup->binary)) return std::pair{true, secureInput()};
                if (restartOrphaned(*setup, [enabled, busy] { return enabled->load() && !busy->load(); })) {
                    const bool running = EspansoCLI::isRunning(*setup->binary);
                    return std::pair{running, running ? secureInput() : EspansoSecureInput::off()};
                }
                return std::pair{false, EspansoSecureInput::off()};
            },
            [this, done](std::pair<bool, EspansoSecureInput> status) {
                setRunning(status.first);
                if (status.first && m_startError) {
                    m_startError.reset();
                    Q_EMIT startErrorChanged();
                }
                if (!(status.second == m_secureInput)) {
                    m_secureInput = status.second;
                    Q_EMIT secureInputChanged();
                }
                // Cleared before done, so the callback can start another probe.
                m_isRefreshingStatus = false;
                if (done) done();
            });
    };
    // With no binary known, discovery runs first; probe reads m_setup only when it runs, so it
    // sees the new result.
    if (!m_setup || !m_setup->binary) refreshSetup(probe);
    else probe();
}

// MARK: file watch and loaded triggers

void EspansoRuntime::refreshWatcher(std::function<void()> done) {
    if (!m_isEnabled || !m_setup) {
        if (done) done();
        return;
    }
    const EspansoSetup setup = *m_setup;
    runOnWorker<QStringList>(this, [setup] { return setup.watchedFiles(); }, [this, setup, done](QStringList files) {
        // The switch or the set-up may have changed while the worker listed the files; such a list
        // is dropped. An unchanged list keeps the present watcher.
        if (m_isEnabled && m_setup == setup && files != m_watchedFiles) {
            m_watchedFiles = files;
            const QStringList extensions = EspansoSetup::fileExtensions();
            QPointer<EspansoRuntime> self(this);
            m_watcher = std::make_unique<ConfigFileWatcher>(
                files, setup.watchedFolders(), true, QSet<QString>(extensions.begin(), extensions.end()),
                m_environment.watchDebounceSeconds,
                [self] {
                    if (!self) return;
                    // Not forced, so applyStep can skip the restart when the file identities match
                    // those last applied.
                    self->requestApply(false);
                    // The change may have added or removed files, so they are listed again. This
                    // waits for a later event-loop turn because a new watcher replaces the one
                    // whose callback is running.
                    QTimer::singleShot(0, self, [self] {
                        if (self) self->refreshWatcher();
                    });
                },
                m_environment.fileEvents);
        }
        if (done) done();
    });
}

void EspansoRuntime::refreshLoadedMatches(std::function<void(const std::optional<QSet<QString>>&)> done) {
    auto deliver = [done](const std::optional<QList<QStringList>>& lists) {
        if (!done) return;
        if (!lists) return done(std::nullopt);
        // A trigger in several matches counts once: the lists {:a, :b} and {:a} give a set of 2,
        // while m_loadedTriggers keeps both lists.
        QSet<QString> triggers;
        for (const QStringList& list : *lists)
            for (const QString& trigger : list) triggers.insert(trigger);
        done(triggers);
    };
    if (!m_setup || !m_setup->binary) {
        if (m_loadedTriggers) {
            m_loadedTriggers.reset();
            Q_EMIT loadedTriggersChanged();
        }
        deliver(std::nullopt);
        return;
    }
    // The number of finished applies marks the generation. A caller joins a pending query of the
    // same generation; after another apply that answer may predate the restart, so a new query
    // starts.
    if (m_loadedQuery && m_loadedQuery->generation == m_appliesFinished) {
        m_loadedQuery->joined.append(deliver);
        return;
    }
    const int generation = m_appliesFinished;
    m_loadedQuery = LoadedQuery{generation, {deliver}};
    const QString binary = *m_setup->binary;
    runOnWorker<std::optional<QList<QStringList>>>(this, [binary] { return EspansoCLI::loadedTriggers(binary); },
                                               [this, generation](std::optional<QList<QStringList>> lists) {
                                                   QList<std::function<void(const std::optional<QList<QStringList>>&)>> joined;
                                                   if (m_loadedQuery && m_loadedQuery->generation == generation) {
                                                       joined = m_loadedQuery->joined;
                                                       // Cleared before the callbacks run, so one that asks
                                                       // again starts a new query instead of joining a
                                                       // finished one.
                                                       m_loadedQuery.reset();
                                                   }
                                                   if (lists != m_loadedTriggers) {
                                                       m_loadedTriggers = lists;
                                                       Q_EMIT loadedTriggersChanged();
                                                   }
                                                   for (const auto& callback : joined) callback(lists);
                                               });
}

// MARK: apply queue

void EspansoRuntime::requestApply(bool force) {
    // Kept apart from the queue and hold flags, so a force survives merging with unforced requests
    // until a pass takes it.
    if (force) m_forceApply = true;
    if (m_applyRunning) {
        m_applyQueued = true;
        return;
    }
    if (m_applyHold > 0) {
        m_applyHeld = true;
        return;
    }
    // Set before the pass runs, so three requests in one event-loop turn start one pass: the
    // second and third only set m_applyQueued, which runPass clears.
    m_applyRunning = true;
    QTimer::singleShot(0, this, [this] { runPass(); });
}

void EspansoRuntime::releaseApplyHold() {
    // Passing false loses no force, since m_forceApply is still set from the held request.
    if (m_applyHold > 0 && --m_applyHold == 0 && std::exchange(m_applyHeld, false)) requestApply(false);
}

void EspansoRuntime::runPass() {
    setBusy(true);
    // Restarts are spaced: a pass due sooner waits out the rest, and requests meanwhile merge into it.
    if (m_lastRestart.isValid() && m_lastRestart.elapsed() < m_environment.restartSpacingMs) {
        // With a spacing of 2000 ms and a restart 500 ms ago, the pass comes back in 1500 ms.
        QTimer::singleShot(int(m_environment.restartSpacingMs - m_lastRestart.elapsed()), this, [this] { runPass(); });
        return;
    }
    // Cleared before the files are examined, so a request arriving during the worker step gets
    // another pass.
    m_applyQueued = false;
    if (!m_isEnabled) return endLoop();
    const int pass = ++m_appliesStarted;
    const std::optional<EspansoSetup> setup = m_setup;
    // Without previous identities applyStep has nothing to compare, which is how a force gets past
    // its unchanged check.
    const std::optional<QList<KeyboardFileIdentity>> previous = m_forceApply ? std::nullopt : m_appliedFiles;
    m_forceApply = false;
    const bool wasRunning = m_isRunning;
    runOnWorker<StepResult>(this, [this, setup, previous, wasRunning] { return applyStep(setup, previous, wasRunning); },
                        [this, pass](StepResult step) { finishPass(pass, step); });
}

EspansoRuntime::StepResult EspansoRuntime::applyStep(const std::optional<EspansoSetup>& setup,
                                                     const std::optional<QList<KeyboardFileIdentity>>& previous,
                                                     bool wasRunning) const {
    using Kind = ApplyResult::Kind;
    QList<KeyboardFileIdentity> files;
    if (setup)
        for (const QString& file : setup->watchedFiles()) files.append(KeyboardFileIdentity(file));
    // Nothing changed, so the answer rests on the running state known when the pass began.
    // Returning no files tells finishPass not to record an apply.
    if (previous && *previous == files) return {ApplyResult::of(wasRunning ? Kind::reloaded : Kind::notRunning), std::nullopt, false};
    if (!setup || !setup->binary) return {ApplyResult::of(Kind::notRunning), files, false};
    if (EspansoCLI::isRunning(*setup->binary)) {
        if (!m_enabledFlag->load()) return {std::nullopt, files, false};
        prepareLaunch(*setup);
        const auto output = EspansoCLI::restart(*setup->binary);
        if (!output) return {ApplyResult::failed(QStringLiteral("Couldn't run espanso restart.")), files, true};
        if (output->status != 0) return {ApplyResult::failed(output->message()), files, true};
        return {ApplyResult::of(Kind::reloaded), files, true};
    }
    const auto enabled = m_enabledFlag;
    // Only the switch is checked here, because runPass itself has set the busy flag.
    if (restartOrphaned(*setup, [enabled] { return enabled->load(); })) {
        return {ApplyResult::of(EspansoCLI::isRunning(*setup->binary) ? Kind::reloaded : Kind::notRunning), files, true};
    }
    return {ApplyResult::of(Kind::notRunning), files, false};
}

void EspansoRuntime::finishPass(int pass, const StepResult& step) {
    using Kind = ApplyResult::Kind;
    if (step.restarted) m_lastRestart.start();
    auto next = [this] {
        if (m_applyQueued) runPass();
        else endLoop();
    };
    if (!step.result) return next();
    QSet<QUuid> ids;
    // Answers only waiters added before this pass started. After 3 passes a waiter stores 3 and
    // pass 4 answers it; one added during pass 4 stores 4 and waits for pass 5.
    for (const Waiter& waiter : m_waiters)
        if (waiter.after < pass) ids.insert(waiter.id);
    if (step.files) {
        // Identities are kept only after a reload; after a failure, or with Espanso not running,
        // the next pass has nothing to compare and tries again.
        if (step.result->kind == Kind::reloaded) m_appliedFiles = step.files;
        else m_appliedFiles.reset();
        ++m_appliesFinished;
        m_lastApply = Apply{QDateTime::currentDateTime(), *step.result};
        Q_EMIT lastApplyChanged();
        // A failed restart still counts as running, because it is tried only when the status
        // command saw Espanso.
        setRunning(step.result->kind != Kind::notRunning);
    }
    answerWaiters(ids, *step.result);
    // The next pass or the end of the loop waits for the trigger list, so the busy state covers
    // that query too.
    if (step.files) refreshLoadedMatches([next](const auto&) { next(); });
    else next();
}

void EspansoRuntime::endLoop() {
    m_applyRunning = false;
    setBusy(false);
}

void EspansoRuntime::answerWaiters(const QSet<QUuid>& ids, const ApplyResult& result) {
    QList<Waiter> selected;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (ids.contains(it->id)) {
            selected.append(*it);
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    // Called only after removal from m_waiters, since an answer may call nextApply and change that
    // list. Ids no longer listed select nothing, so a timeout after the real answer has no effect.
    for (const Waiter& waiter : selected) waiter.answer(result);
}

void EspansoRuntime::nextApply(std::function<void(const ApplyResult&)> answer) {
    const QUuid id = QUuid::createUuid();
    // Only registers the caller and requests no apply; the stored count lets finishPass tell
    // earlier passes from later ones.
    m_waiters.append({id, m_appliesStarted, std::move(answer)});
    QTimer::singleShot(m_environment.waiterTimeoutMs, this, [this, id] {
        answerWaiters({id}, ApplyResult::failed(QStringLiteral("Espanso didn't pick up the change.")));
    });
}
