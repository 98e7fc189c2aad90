/*
 * Supplies what the Reachy module builds on: error texts, the decoding and judging of voice
 * status, a cancellable sleep and the temporary lowering of the output volume. decode() turns the
 * agent's JSON into a snapshot, which isActive() and cannotContinue() then judge without further
 * input from the network. The sleep and its cancellation token work as a pair: whichever of
 * timeout and cancel() comes first runs the continuation, once. The ducker remembers the volume it
 * replaced until restoreIfOwned() is called.
 */
#include "CommandPalette/Integrations/ReachyTypes.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcReachy, "com.quorlin.app.ReachyModule")

QString ReachyError::description() const {
    switch (kind) {
    case Kind::server: return message;
    case Kind::notConfigured: return QStringLiteral("Reachy is not configured");
    case Kind::invalidResponse: return QStringLiteral("Reachy returned an invalid response");
    case Kind::transport: return transportError.description;
    }
    return message;
}

// --- voice status -------------------------------------------------------------------------------------------------------

namespace {

// A missing key, a null or another type gives nullopt, so "not reported" stays distinct from
// false.
std::optional<bool> flag(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}
std::optional<QString> text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// Lower case, because isActive() lowers the reported phase before it looks here.
const QStringList activePhases{QStringLiteral("wake"), QStringLiteral("listening"), QStringLiteral("thinking"), QStringLiteral("speaking")};

} // namespace

Result<ReachyVoiceSnapshot, ReachyError> ReachyVoiceSnapshot::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Malformed JSON is reported with the parser's own text, while valid JSON that isn't an object
    // becomes invalidResponse.
    if (error.error != QJsonParseError::NoError) return failure(ReachyError::server(error.errorString()));
    if (!document.isObject()) return failure(ReachyError::of(ReachyError::Kind::invalidResponse));
    const QJsonObject o = document.object();
    // A missing or mistyped section becomes an empty object, so its fields fall back to their
    // defaults and decoding still succeeds.
    const QJsonObject diagnostics = o.value(QStringLiteral("diagnostics")).toObject();
    const QJsonObject subscription = o.value(QStringLiteral("subscription")).toObject();
    ReachyVoiceSnapshot s;
    s.phase = text(o, QStringLiteral("phase"));
    s.enabled = flag(o, QStringLiteral("enabled"));
    s.running = flag(o, QStringLiteral("running"));
    s.paused = flag(o, QStringLiteral("paused"));
    s.userPaused = flag(o, QStringLiteral("user_paused"));
    s.micMuted = flag(o, QStringLiteral("mic_muted"));
    s.recordingAudio = flag(diagnostics, QStringLiteral("recording_audio")).value_or(false);
    s.subscriptionSelected = flag(subscription, QStringLiteral("selected")).value_or(false);
    s.subscriptionConfigured = flag(subscription, QStringLiteral("configured"));
    s.subscriptionUserPaused = flag(subscription, QStringLiteral("user_paused"));
    s.toolGateOpen = flag(subscription, QStringLiteral("tool_gate_open")).value_or(false);
    s.activity = text(subscription, QStringLiteral("activity"));
    // The subscription's own activity takes precedence over the top-level one.
    if (!s.activity) s.activity = text(o, QStringLiteral("activity"));
    return s;
}

bool ReachyVoiceSnapshot::isActive() const {
    // With the subscription selected the phase is ignored: "speaking" with the gate closed and no
    // recording is not active.
    return toolGateOpen || recordingAudio || (!subscriptionSelected && phase && activePhases.contains(phase->toLower()));
}

bool ReachyVoiceSnapshot::cannotContinue(const QString& backend, bool afterBecomingActive) const {
    // Comparing an empty optional with false or true yields false, so a field the agent didn't
    // report never ends the conversation here.
    if (enabled == false || running == false || micMuted == true) return true;
    if (backend == QLatin1String("subscription"))
        return !subscriptionSelected || subscriptionConfigured == false || userPaused == true || subscriptionUserPaused == true ||
               (afterBecomingActive && !toolGateOpen);
    if (subscriptionSelected || paused == true || userPaused == true) return true;
    if (!phase) return false;
    // Before the conversation has become active, "idle" just means it hasn't started, so it
    // doesn't end the wait. Afterwards the same phase means it is over.
    static const QStringList endsBefore{QStringLiteral("stopped"), QStringLiteral("off")};
    static const QStringList endsAfter{QStringLiteral("idle"), QStringLiteral("asleep"), QStringLiteral("stopped"), QStringLiteral("off")};
    return (afterBecomingActive ? endsAfter : endsBefore).contains(phase->toLower());
}

QString ReachyConnectionReport::summary() const {
    return QStringLiteral("Process: ") + process + QStringLiteral(" · Agent: ") + agent + QStringLiteral(" · Robot: ") + robot +
           QStringLiteral(" · Voice: ") + voice;
}

// --- timing -------------------------------------------------------------------------------------------------------------

void ReachyCancellation::cancel() {
    // Set before the callback runs, so that a sleep started from within it sees the flag and
    // continues at once.
    cancelled = true;
    // Taken out before the call, which makes a second cancel() a no-op.
    if (auto wake = std::move(onCancel)) {
        onCancel = nullptr;
        wake();
    }
}

ReachyMonitorTiming ReachyMonitorTiming::live() {
    ReachyMonitorTiming t;
    // Shared by all copies of now. It counts from the call to live(), so its values are useful as
    // differences and not as times of day.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    t.now = [clock] { return double(clock->nsecsElapsed()) / 1e9; };
    t.sleep = [](double seconds, std::shared_ptr<ReachyCancellation> token, std::function<void()> then) {
        if (token->cancelled) return then();
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        auto finish = [timer, token, then] {
            // Breaks the ownership cycle, as the token holds this function and the function holds
            // the token. It also keeps a later cancel() from running the continuation again.
            token->onCancel = nullptr;
            timer->stop();
            // Deferred because this may be running inside the timer's own timeout signal.
            timer->deleteLater();
            then();
        };
        // A token has one slot, so it can serve one pending sleep at a time.
        token->onCancel = finish;
        QObject::connect(timer, &QTimer::timeout, timer, finish);
        timer->start(int(std::lround(seconds * 1000)));
    };
    return t;
}

// --- ducking ------------------------------------------------------------------------------------------------------------

void ReachyVolumeDucker::lowerIfNeeded(float target) {
    // The first lowering stays in force until it is restored; a second one would record the
    // lowered volume as the original.
    if (m_adjustment) return;
    const auto audio = m_audio ? m_audio() : nullptr;
    if (!audio) return;
    const auto state = audio->outputState();
    if (!state || state->isMuted) return;
    const float clamped = std::clamp(target, 0.0f, 1.0f);
    // Never raises the volume: at 0.2 a target of 0.3 changes nothing, and nothing is owned.
    if (!(state->volume > clamped)) return;
    if (auto set = audio->setVolume(clamped, state->deviceID); !set) {
        qCCritical(lcReachy).noquote() << "Could not lower Mac output volume:" << set.error().description();
        return;
    }
    // Recorded after the change succeeded, so a failed call leaves nothing to restore.
    m_adjustment = Adjustment{*state, clamped};
}

void ReachyVolumeDucker::restoreIfOwned() {
    if (!m_adjustment) return;
    const Adjustment adjustment = *m_adjustment;
    // Ownership ends whatever happens below, even if the device is gone or the volume has been
    // changed.
    m_adjustment.reset();
    const auto audio = m_audio ? m_audio() : nullptr;
    if (!audio) return;
    const auto state = audio->outputState();
    // Restores if the same device still has the volume set here, with a tolerance for rounding.
    // After lowering 0.8 to 0.3, a reading of 0.302 goes back to 0.8, while 0.35 counts as a later
    // change and is kept.
    if (state && state->deviceID == adjustment.original.deviceID && std::fabs(state->volume - adjustment.adjustedVolume) < 0.005f)
        (void)audio->setVolume(adjustment.original.volume, adjustment.original.deviceID);
}
