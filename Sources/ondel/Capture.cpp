#include "ondel/Capture.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/Pulse/PulseMicrophone.h"

#include <QPointer>

namespace ondel {

namespace {

constexpr int fragmentMs = 10;
// A release waits for what the microphone recorded until then, however late the server hands it over, but not
// longer than this.
constexpr int tailCapMs = 1000;

using Opening = std::pair<std::shared_ptr<PulseRecorder>, std::optional<QString>>;

} // namespace

Capture::Capture(QByteArray server, QObject* parent) : QObject(parent), m_server(std::move(server)) {}

Capture::~Capture() { m_recorder.reset(); }

void Capture::acquire(User user, const QString& microphone, Opened done) {
    ++m_leases[int(user)];
    if (m_recorder) {
        m_users |= int(user);
        done(std::nullopt);
        return;
    }
    m_waiting.append({user, std::move(done)});
    if (m_opening) return;
    m_opening = true;

    PulseRecorder::Options options;
    options.server = m_server;
    if (microphone != u"system-default") options.source = microphone.toUtf8();
    options.fragmentBytes = sampleRate * 2 * fragmentMs / 1000;
    const quint64 generation = ++m_generation;
    QPointer<Capture> self(this);
    // Samples and failures arrive on the sound server's thread; they reach the main thread in order.
    auto samples = [self, generation](QByteArray pcm) {
        if (!self) return;
        QMetaObject::invokeMethod(self, [self, generation, pcm = std::move(pcm)] {
            if (self && self->m_generation == generation && self->m_recorder) Q_EMIT self->samples(pcm);
        }, Qt::QueuedConnection);
    };
    auto failed = [self, generation] {
        if (!self) return;
        QMetaObject::invokeMethod(self, [self, generation] {
            if (!self || self->m_generation != generation || !self->m_recorder) return;
            self->close();
            Q_EMIT self->failed();
        }, Qt::QueuedConnection);
    };
    runOnWorker<Opening>(this, [options, samples, failed]() -> Opening {
        // A server without a microphone would record the monitor of an output; that is no microphone.
        const MicrophoneSearch found = PulseMicrophone::search(options.server, options.timeoutMs);
        if (found.microphones.isEmpty()) return {nullptr, noMicrophoneText(found)};
        auto recorder = PulseRecorder::open(options, samples, failed);
        if (!recorder) {
            const QString why = recorder.error().detail;
            return {nullptr, why.isEmpty() ? QStringLiteral("The microphone could not be opened.")
                                           : QStringLiteral("The microphone could not be opened: %1.").arg(why)};
        }
        return {std::shared_ptr<PulseRecorder>(std::move(*recorder)), std::nullopt};
    }, [this](Opening result) { opened(std::move(result.first), std::move(result.second)); });
}

void Capture::opened(std::shared_ptr<PulseRecorder> recorder, std::optional<QString> failure) {
    m_opening = false;
    m_recorder = std::move(recorder);
    const auto waiting = std::exchange(m_waiting, {});
    if (m_recorder)
        for (const auto& [user, done] : waiting) m_users |= int(user);
    // Each waiter hears the outcome; one that asked again meanwhile is already among the users.
    for (const auto& [user, done] : waiting) done(failure);
}

void Capture::release(User user, std::function<void()> done) {
    if (!(m_users & int(user)) || !m_recorder) {
        m_users &= ~int(user);
        if (done) done();
        return;
    }
    // The samples recorded until now are queued for the main thread before the recorder has caught up; `done`
    // is queued after them.
    QPointer<Capture> self(this);
    const quint64 lease = m_leases.value(int(user));
    m_recorder->catchUp(tailCapMs, [self, user, lease, done = std::move(done)] {
        if (!self) return;
        QMetaObject::invokeMethod(self, [self, user, lease, done] {
            if (!self) return;
            if (self->m_leases.value(int(user)) == lease) self->m_users &= ~int(user);
            if (self->m_users == 0) self->close();
            if (done) done();
        }, Qt::QueuedConnection);
    });
}

void Capture::close() {
    ++m_generation;
    m_users = 0;
    m_recorder.reset();
}

} // namespace ondel
