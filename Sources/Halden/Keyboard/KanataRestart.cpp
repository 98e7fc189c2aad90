// Restarting kanata: for a newly connected keyboard and for Reload Keyboard.
#include "Halden/Keyboard/KanataRuntime.h"

#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Keyboard/KanataControlClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

Q_DECLARE_LOGGING_CATEGORY(lcKanata)

namespace {

// Milliseconds since the first call, from a clock that starts then. Only differences between two
// readings mean anything.
qint64 restartClockMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

const QString installHint =
    QStringLiteral("Install the background service so Reload Keyboard also picks up newly connected keyboards.");
const QString installKanataHint = QStringLiteral("Put a kanata program on PATH, then choose Set Up Keyboard.");
const QString updateHint = QStringLiteral(
    "Update the background service so Reload Keyboard can restart Kanata and pick up newly connected keyboards.");

} // namespace

// systemd refuses a unit restarted too often: a request waits out the rest of the spacing after the last one.
void KanataRuntime::waitForRestartSlot() const {
    const qint64 spacing = m_environment.restartSpacingMs;
    for (;;) {
        qint64 last = m_lastRestartRequestMs->load();
        const qint64 now = restartClockMs();
        // With a spacing of 5000, a last request at 1000 and now at 3000, this sleeps 3000 ms and
        // looks again. A negative value means there is no earlier request to wait for.
        if (last >= 0 && now - last < spacing) {
            QThread::msleep(quint64(spacing - (now - last)));
            continue;
        }
        // Claims the slot only if nobody else did since `last` was read; otherwise the loop starts
        // over and waits behind the newer request.
        if (m_lastRestartRequestMs->compare_exchange_strong(last, now)) return;
    }
}

// Blocks for seconds, so both callers run it through `offMain`. A service restart is preferred;
// without it the config can only be reloaded over the control port, which `allowConfigReload`
// permits for Reload Keyboard but not for a new keyboard.
KanataRuntime::Outcome KanataRuntime::restartKanata(bool allowConfigReload) const {
    const auto definition = installedDefinition();
    const quint16 port = definition ? definition->port : m_environment.defaultPort;
    const KanataService::Locations& locations = m_environment.probe.service;
    auto launchState = [this] {
        return m_environment.probe.launchState ? m_environment.probe.launchState() : KanataService::launchState();
    };

    if (definition && KanataService::canRequestRestart(locations)) {
        const auto before = launchState();
        // The process id from before the request tells the old process from the new one. Without
        // an earlier id, whichever process turns up counts as new.
        const bool hadPid = before && before->pid;
        const qint32 remembered = hadPid ? *before->pid : 0;
        waitForRestartSlot();
        if (const auto requested = KanataService::requestRestart(locations); !requested)
            return {false, QStringLiteral("Couldn't ask the service to restart Kanata: ") + requested.error()};
        const QDateTime deadline = QDateTime::currentDateTime().addMSecs(m_environment.restartWaitMs);
        while (QDateTime::currentDateTime() < deadline) {
            QThread::msleep(quint64(m_environment.restartPollMs));
            const auto state = launchState();
            // If the id was 812, a state still showing 812 is the old process on its way out, and
            // only another id goes on to the next test.
            if (!state || !state->pid || (hadPid && *state->pid == remembered)) continue;
            // A new process may not be ready yet; success needs an answer on the control port too.
            if (KanataControlClient::currentLayerName(port)) return {true, QStringLiteral("Keyboard reloaded")};
        }
        // Time is up: a fresh probe may name the cause, and the general text is used only when it
        // has no diagnosis.
        const KanataStatus status = KanataStatus::probe(home(), m_environment.probe);
        if (status.diagnosis) return {false, status.diagnosis->explanation(status.binary)};
        return {false, QStringLiteral("Kanata didn't come back within 10 seconds. Open the log for details.")};
    }
    if (!allowConfigReload)
        return {false, QStringLiteral("Skipped: background service or passwordless restart helper is missing")};
    // An installed service that gets this far cannot be asked to restart, so it needs an update;
    // with no service the advice is to install one.
    const QString hint = definition ? updateHint : installHint;
    const auto reloaded = KanataControlClient::reload(port);
    if (reloaded) return {true, QStringLiteral("Config reloaded. ") + hint};
    // Any other error is kanata's own answer or a failed exchange, so its text is reported rather
    // than a reason for not running.
    if (reloaded.error().kind != KanataReloadError::Kind::unavailable)
        return {false, reloaded.error().description() + QLatin1Char(' ') + hint};
    // Nothing listens: said as the Keyboard pane says it for the same state.
    const KanataStatus status = KanataStatus::probe(home(), m_environment.probe);
    if (!status.binary) return {false, KanataStatus::notInstalledText + QStringLiteral(" ") + installKanataHint};
    const QString reason = status.diagnosis ? status.diagnosis->explanation(status.binary) : status.notRunningReason();
    return {false, reason + QLatin1Char(' ') + hint};
}

// Each call replaces the timer and thereby cancels the one before, so several devices reported in
// quick succession cause a single restart, counted from the last of them.
void KanataRuntime::keyboardConnected() {
    m_pendingConnectionRestart = std::make_unique<QTimer>();
    m_pendingConnectionRestart->setSingleShot(true);
    connect(m_pendingConnectionRestart.get(), &QTimer::timeout, this, [this] {
        // Deleting the timer from its own signal is not safe: let it go once control is back in the loop.
        m_pendingConnectionRestart.release()->deleteLater();
        if (!m_isEnabled) return;
        // Waits one more full delay instead of dropping the request, because the running task may
        // have begun before this keyboard was there.
        if (m_busyTask) {
            keyboardConnected();
            return;
        }
        setBusyTask(QString::fromUtf8(connectingTask));
        offMain<Outcome>([this] { return restartKanata(false); }, [this](Outcome outcome) {
            qCInfo(lcKanata, "New keyboard restart: %s", qUtf8Printable(outcome.message));
            setBusyTask(std::nullopt);
            refresh();
        });
    });
    m_pendingConnectionRestart->start(m_environment.connectionDelayMs);
}

// Runs Kanata first and Espanso second, and stays busy until both have ended. A call while another
// task runs is refused at once through `done`, with that task's text.
void KanataRuntime::reloadKeyboard(std::function<void(const Outcome&)> done) {
    if (m_busyTask) {
        if (done) done({false, *m_busyTask + QStringLiteral(" Try again in a moment.")});
        return;
    }
    setBusyTask(QString::fromUtf8(reloadingTask));
    setSetupMessage(std::nullopt);
    offMain<Outcome>([this] { return restartKanata(true); }, [this, done = std::move(done)](Outcome outcome) {
        qCInfo(lcKanata, "Reload: Kanata step finished: %s", qUtf8Printable(outcome.message));
        EspansoRuntime& espanso = m_environment.espanso ? *m_environment.espanso : EspansoRuntime::shared();
        espanso.scheduleApply();
        // The callback edits its own copy of the Kanata outcome, giving for instance "Keyboard
        // reloaded · Espanso restarted". Result kinds other than these two leave the message as it
        // is.
        espanso.nextApply([this, outcome, done](const EspansoRuntime::ApplyResult& result) mutable {
            using Kind = EspansoRuntime::ApplyResult::Kind;
            if (result.kind == Kind::reloaded) outcome.message += QStringLiteral(" · Espanso restarted");
            // A failed Espanso step makes the whole reload count as failed, even when Kanata came
            // back.
            if (result.kind == Kind::failed) {
                outcome.message += QStringLiteral(" · Espanso: ") + result.message;
                outcome.succeeded = false;
            }
            qCInfo(lcKanata) << "Reload: Espanso step finished";
            // Cleared before `done` runs, so the caller may start another reload from there.
            setBusyTask(std::nullopt);
            setSetupMessage(outcome.message);
            refresh();
            if (done) done(outcome);
        });
    });
}
