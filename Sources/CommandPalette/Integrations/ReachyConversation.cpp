// The wake sequence, the conversation monitor and the volume duck of the Reachy module.
#include "CommandPalette/Integrations/ReachyModule.h"

#include <QPointer>

namespace {

const QString voicePath = QStringLiteral("api/voice");

} // namespace

// The time the volume was lowered, or now when this module has not lowered it. A second wake with
// the volume still down therefore counts from the first lowering, and the safety limit covers that
// whole span.
double ReachyModule::duckStart() const { return m_ownedDuckStartedAt.value_or(m_deps.monitorTiming.now()); }

void ReachyModule::wake() {
    const ReachyConfig& config = m_config;
    if (config.musicBehavior == ReachyMusicBehavior::lowerMacVolume) {
        const bool owned = m_ducker.ownsAdjustment();
        // The percentage becomes a fraction: 20 gives 0.2.
        m_ducker.lowerIfNeeded(float(ReachyConfig::clampedPercent(config.duckVolumePercent)) / 100.0f);
        // Only the step from not owning to owning the adjustment sets the start time; a repeated
        // wake must not move it forward.
        if (!owned && m_ducker.ownsAdjustment()) m_ownedDuckStartedAt = m_deps.monitorTiming.now();
    }
    QPointer<ReachyModule> self = this;
    request(QStringLiteral("api/voice/listen"), "POST", std::nullopt, m_deps.listenTimeoutMs, [self](ResponseResult r) {
        if (!self) return;
        if (!r) {
            // After a timeout the request may still have reached Reachy, so its state is asked for
            // before the volume is touched.
            if (r.error().isTimeout()) return self->resolveWakeTimeout(); // the duck stays for now
            self->restoreDuckIfOwned();
            return self->tell(false, r.error().description());
        }
        static const QHash<QString, QString> messages{
            {QStringLiteral("started"), QStringLiteral("Reachy is starting, waiting for listening")},
            {QStringLiteral("queued"), QStringLiteral("Reachy queued, waiting for listening")},
            {QStringLiteral("already_active"), QStringLiteral("Reachy conversation is already active")},
        };
        const QJsonValue state = r->object.value(QStringLiteral("state"));
        const QJsonValue backend = r->object.value(QStringLiteral("backend"));
        const bool knownBackend = backend.isString() && (backend.toString() == QLatin1String("subscription") ||
                                                        backend.toString() == QLatin1String("api"));
        // A missing key yields an undefined value, which is no string, so an incomplete answer
        // ends here like an unknown state or backend: volume restored, no monitor started.
        if (!state.isString() || !messages.contains(state.toString()) || !knownBackend) {
            self->restoreDuckIfOwned();
            return self->tell(false, ReachyError::of(ReachyError::Kind::invalidResponse).description());
        }
        self->tell(true, messages.value(state.toString()));
        self->startMonitoring(backend.toString(), self->duckStart());
    });
}

void ReachyModule::resolveWakeTimeout() {
    QPointer<ReachyModule> self = this;
    request(voicePath, "GET", std::nullopt, requestTimeoutMs, [self](ResponseResult r) {
        if (!self) return;
        const auto snapshot = r ? ReachyVoiceSnapshot::decode(r->data) : Result<ReachyVoiceSnapshot, ReachyError>(failure(r.error()));
        if (!snapshot) {
            // There is no second try: without a readable status nothing would watch the session,
            // so the volume is given back now.
            self->restoreDuckIfOwned();
            return self->tell(false, QStringLiteral("Wake outcome unknown after timeout; status unavailable"));
        }
        if (snapshot->isActive()) {
            self->tell(false, QStringLiteral("Wake outcome unknown after timeout; Reachy appears active"));
            // The answer to the wake request was lost, so the backend to watch is taken from the
            // snapshot.
            return self->startMonitoring(snapshot->subscriptionSelected ? QStringLiteral("subscription") : QStringLiteral("api"),
                                         self->duckStart());
        }
        self->restoreDuckIfOwned();
        self->tell(false, QStringLiteral("Wake outcome unknown after timeout; Reachy is not listening"));
    });
}

void ReachyModule::startMonitoring(const QString& backend, double startedAt) {
    if (m_monitor) return; // the running monitor keeps its own start time
    auto monitor = std::make_shared<Monitor>();
    monitor->backend = backend;
    monitor->startedAt = startedAt;
    // Set before the queued first poll, so another call in between finds a monitor and returns.
    m_monitor = monitor;
    QPointer<ReachyModule> self = this;
    QMetaObject::invokeMethod(this, [self, monitor] { if (self) self->poll(monitor); }, Qt::QueuedConnection);
}

// Both tests matter to late callbacks: one catches a cancelled monitor, the other a monitor that
// has been replaced.
bool ReachyModule::isCurrentMonitor(const std::shared_ptr<Monitor>& monitor) const {
    return !monitor->cancellation->cancelled && m_monitor == monitor;
}

void ReachyModule::endMonitor(const std::shared_ptr<Monitor>& monitor) {
    // The comparison keeps a late callback of an old monitor from dropping its successor.
    if (m_monitor == monitor) m_monitor.reset();
}

// One turn of the loop: safety limit, poll, verdict, then a sleep before the next turn.
void ReachyModule::poll(std::shared_ptr<Monitor> monitor) {
    if (!isCurrentMonitor(monitor)) return endMonitor(monitor);
    const ReachyMonitorTiming& timing = m_deps.monitorTiming;
    // Checked ahead of each request, so even a session that stays active ends here, with the
    // volume restored.
    if (timing.now() - monitor->startedAt >= timing.maximumDuration) {
        restoreDuckIfOwned();
        tell(false, QStringLiteral("Reachy monitoring reached its safety limit; restored the volume"));
        return endMonitor(monitor);
    }
    QPointer<ReachyModule> self = this;
    auto next = [self, monitor] {
        if (!self) return;
        self->m_deps.monitorTiming.sleep(self->m_deps.monitorTiming.pollInterval, monitor->cancellation, [self, monitor] {
            if (self) self->poll(monitor);
        });
    };
    request(voicePath, "GET", std::nullopt, requestTimeoutMs, [self, monitor, next](ResponseResult r) {
        if (!self) return;
        // The monitor may have been cancelled or replaced while the request ran; its answer then
        // changes no volume and shows no message.
        if (!self->isCurrentMonitor(monitor)) return self->endMonitor(monitor);
        const auto snapshot = r ? ReachyVoiceSnapshot::decode(r->data) : Result<ReachyVoiceSnapshot, ReachyError>(failure(r.error()));
        if (!snapshot) {
            // Counts failures in a row, as a good poll resets it: two failures, a success and one
            // more failure leave it at 1, while three together end the monitor.
            if (++monitor->failures >= 3) {
                self->restoreDuckIfOwned();
                self->tell(false, QStringLiteral("Lost Reachy status; restored the volume"));
                return self->endMonitor(monitor);
            }
            return next();
        }
        // Stays true once any poll has seen activity, so a later inactive snapshot is judged as a
        // session that ended, not as one still starting.
        const bool afterBecomingActive = monitor->becameActive || snapshot->isActive();
        if (snapshot->cannotContinue(monitor->backend, afterBecomingActive)) {
            self->restoreDuckIfOwned();
            self->tell(false, QStringLiteral("Reachy session is no longer active; restored the volume"));
            return self->endMonitor(monitor);
        }
        if ((snapshot->recordingAudio || snapshot->toolGateOpen) && !monitor->announced) {
            self->tell(true, QStringLiteral("Reachy is listening"));
            monitor->announced = true;
        }
        const ReachyMonitorTiming& timing = self->m_deps.monitorTiming;
        // Applies only until activity is first seen. From then on the loop ends through the
        // snapshot's verdict, three failures, the safety limit or cancellation.
        if (!afterBecomingActive && timing.now() - monitor->startedAt >= timing.startupTimeout) {
            self->restoreDuckIfOwned();
            self->tell(false, QStringLiteral("Reachy did not become ready to listen"));
            return self->endMonitor(monitor);
        }
        monitor->becameActive = afterBecomingActive;
        monitor->failures = 0;
        next();
    });
}
