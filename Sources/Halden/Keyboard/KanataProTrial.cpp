/*
 * Runs a trial as a chain of callbacks: `start` writes the layout through the runtime, then `poll`
 * and `askLayer` hand over to each other, one sleeping on a timer and the other asking on a
 * worker, until the trial is verified, fails or is cancelled. The loop's waiting steps carry the
 * task number they began with and stop once `m_task` differs, so setting it to 0 ends the loop.
 * `m_restore` is filled when the Pro write lands and is emptied by whichever comes first: a
 * restore, `keep` or the quit step.
 */
#include "Halden/Keyboard/KanataProTrial.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QLoggingCategory>
#include <QTimer>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcKanata)

namespace {
// The pointer empties itself when the trial is destroyed, so `active` returns null rather than a
// stale address. A later `start` replaces it.
QPointer<KanataProTrial>& activeTrial() {
    static QPointer<KanataProTrial> trial;
    return trial;
}
} // namespace

KanataProTrial::KanataProTrial(KanataRuntime& runtime, Environment environment, QObject* parent)
    : QObject(parent), m_runtime(runtime), m_environment(std::move(environment)) {}

KanataProTrial::~KanataProTrial() = default;

KanataProTrial* KanataProTrial::preview(KanataRuntime& runtime, const Phase& phase, QObject* parent) {
    auto* trial = new KanataProTrial(runtime, {}, parent);
    // Set directly: no task number, no restore point and no entry as the active trial, so a later
    // `cancel` finds nothing to write back.
    trial->m_phase = phase;
    return trial;
}

KanataProTrial* KanataProTrial::active() { return activeTrial().data(); }

void KanataProTrial::restoreActiveBeforeQuit() {
    if (KanataProTrial* trial = active()) trial->restoreBeforeQuit();
}

qint64 KanataProTrial::now() const {
    if (m_environment.now) return m_environment.now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void KanataProTrial::setPhase(const Phase& phase) {
    // `poll` sets waitingForFallback on each turn after the apply; only the first of these emits.
    if (m_phase == phase) return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void KanataProTrial::start(const QString& replacing) {
    // A set outer optional with an empty inner one stands for a missing layout and ends in
    // `missingText`, without asking for the built-in one.
    const std::optional<QString> pro =
        m_environment.proText ? *m_environment.proText : KanataLevels::bundledConfig(KanataLevel::pro);
    if (!pro) {
        setPhase(Phase::failed(QString::fromLatin1(missingText)));
        return;
    }
    activeTrial() = this;
    const int task = m_task = ++m_lastTask;
    // Taken before the write, so that the apply this write causes cannot look older than the
    // trial.
    m_started = QDateTime::currentDateTime();
    QPointer<KanataProTrial> self(this);
    save(*pro, replacing, true, [self, task, replacing, pro = *pro](const std::optional<KanataConfigError>& error) {
        if (!self) return;
        if (error) {
            if (self->m_task == task) self->m_task = 0;
            self->setPhase(Phase::failed(error->description()));
            return;
        }
        // Stored before the cancel check: a `cancel` during the write found no restore point and
        // wrote nothing, so the late Pro write has to be undone from here.
        self->m_restore = RestorePoint{replacing, pro};
        if (self->m_task != task) {
            self->restorePrevious();
            return;
        }
        const auto& status = self->m_runtime.status();
        self->m_port = status && status->service ? status->service->port : KanataService::port;
        // The time runs from the landed write, so a slow save does not use up the user's minute.
        self->m_deadline = self->now() + self->m_environment.deadlineMs;
        self->m_sawOtherLayer = false;
        self->poll(task);
    });
}

// One turn of the trial loop: sleep, then look at kanata's last apply and, once Pro is applied, at its layer.
void KanataProTrial::poll(int task) {
    // With the default times a turn sleeps 300 ms, and the first turn that begins 60,000 ms or
    // more after the write gives up.
    if (now() >= m_deadline) {
        m_task = 0;
        restorePrevious([self = QPointer(this)](bool restored) {
            // On a failed restore `restorePrevious` has already set its own message, which must
            // not be replaced by one saying the old layout is back.
            if (self && restored) self->setPhase(Phase::failed(QString::fromLatin1(deadlineText)));
        });
        return;
    }
    QTimer::singleShot(m_environment.pollMs, Qt::PreciseTimer, this, [this, task] {
        if (m_task != task) return;
        const auto& apply = m_runtime.lastApply();
        // The date is when the apply began. An older one concerns the layout before Pro, so the
        // loop sleeps another turn.
        if (!apply || apply->date < m_started) return poll(task);
        if (apply->result.kind != KanataApply::Result::Kind::applied) {
            m_task = 0;
            restorePrevious([self = QPointer(this)](bool restored) {
                if (self && restored) self->setPhase(Phase::failed(QString::fromLatin1(notLoadedText)));
            });
            return;
        }
        setPhase(Phase::of(Phase::Kind::waitingForFallback));
        askLayer(task);
    });
}

void KanataProTrial::askLayer(int task) {
    // Port and function are copied because the worker must not read members of an object that
    // lives on the main thread.
    const quint16 port = m_port;
    auto ask = m_environment.currentLayer;
    runOnWorker<std::optional<QString>>(
        this,
        [ask, port]() -> std::optional<QString> {
            if (ask) return ask(port);
            auto name = KanataControlClient::currentLayerName(port);
            if (!name) return std::nullopt;
            return *name;
        },
        [this, task](const std::optional<QString>& name) {
            if (m_task != task) return;
            // The fallback layer counts only after another layer was seen: "base" and then
            // "typing-mode" verifies, while "typing-mode" from the first answer on keeps polling.
            // No answer changes nothing. The restore point stays after success, so `cancel` still
            // works until `keep`.
            if (name && *name == QLatin1String(fallbackLayer) && m_sawOtherLayer) {
                m_task = 0;
                setPhase(Phase::of(Phase::Kind::verified));
                return;
            }
            if (name && *name != QLatin1String(fallbackLayer)) m_sawOtherLayer = true;
            poll(task);
        });
}

void KanataProTrial::cancel() {
    m_task = 0;
    restorePrevious();
}

void KanataProTrial::keep() {
    m_task = 0;
    m_restore.reset();
}

void KanataProTrial::release() {
    m_released = true;
    cancel();
    // `cancel` may just have started a restore, which `save` has counted already; then the last
    // write's callback deletes the trial instead.
    if (m_pendingWrites == 0) deleteLater();
}

// Every write of the trial goes through here, so a released trial lives until its last write has landed.
void KanataProTrial::save(const QString& text, const QString& replacing, bool backup,
                          std::function<void(const std::optional<KanataConfigError>&)> done) {
    ++m_pendingWrites;
    m_runtime.saveConfig(text, replacing, backup,
                         [self = QPointer(this), done = std::move(done)](const std::optional<KanataConfigError>& error) {
                             if (!self) return;
                             done(error);
                             // Counted down after `done`, since `done` may start the restore: the
                             // count then goes 1, 2, 1 and the trial lives on until that second
                             // write lands.
                             if (--self->m_pendingWrites == 0 && self->m_released) self->deleteLater();
                         });
}

// The restore point is taken out before the write, so a cancel racing the deadline writes once at most.
void KanataProTrial::restorePrevious(std::function<void(bool)> done) {
    if (!m_restore) {
        if (done) done(true);
        return;
    }
    const RestorePoint point = *std::exchange(m_restore, std::nullopt);
    QPointer<KanataProTrial> self(this);
    save(point.previous, point.pro, false, [self, done](const std::optional<KanataConfigError>& error) {
        if (error && self)
            self->setPhase(Phase::failed(QStringLiteral("Couldn't restore your previous layout: ") + error->description() +
                                         QStringLiteral(" A copy is in Quorlin's Kanata backups.")));
        if (self && done) done(!error);
    });
}

void KanataProTrial::restoreBeforeQuit() {
    if (!m_restore) return;
    const RestorePoint point = *std::exchange(m_restore, std::nullopt);
    m_task = 0;
    // Written on the calling thread, because the callback of an ordinary save needs an event loop
    // that may no longer run at quit.
    const auto saved =
        KanataConfigFile::save(point.previous, m_runtime.configFile(), point.pro, m_runtime.kanataBinary(), false);
    if (!saved)
        qCWarning(lcKanata, "Couldn't put the previous layout back at quit: %s",
                  qUtf8Printable(saved.error().description()));
}
