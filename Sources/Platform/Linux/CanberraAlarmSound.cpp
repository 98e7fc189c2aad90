#include "Platform/Linux/CanberraAlarmSound.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

#include <canberra.h>

#include <atomic>

namespace {

constexpr uint32_t playbackId = 1;

// One looping sound on a context of its own; destroying the context cancels the sound and its callbacks.
class CanberraPlayback : public QObject, public AlarmPlayback {
public:
    CanberraPlayback(ca_context* context, QByteArray eventId) : m_context(context), m_eventId(std::move(eventId)) {}
    ~CanberraPlayback() override {
        m_stopped = true;
        ca_context_destroy(m_context);
    }

    int play() {
        ca_proplist* properties = nullptr;
        ca_proplist_create(&properties);
        ca_proplist_sets(properties, CA_PROP_EVENT_ID, m_eventId.constData());
        ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "Timer complete");
        const int result = ca_context_play_full(m_context, playbackId, properties, &CanberraPlayback::finished, this);
        ca_proplist_destroy(properties);
        return result;
    }

private:
    // On canberra's thread: a sound that ended normally is started again on the main thread.
    static void finished(ca_context*, uint32_t, int error, void* userdata) {
        auto* self = static_cast<CanberraPlayback*>(userdata);
        if (error != CA_SUCCESS || self->m_stopped) return;
        QMetaObject::invokeMethod(self, [self] {
            if (!self->m_stopped) self->play();
        }, Qt::QueuedConnection);
    }

    ca_context* m_context;
    QByteArray m_eventId;
    std::atomic<bool> m_stopped = false;
};

} // namespace

Result<std::unique_ptr<AlarmPlayback>, PlatformError> CanberraAlarmSound::playLooping(const QStringList& soundNames) {
    QString lastError = QStringLiteral("no sound given");
    for (const QString& name : soundNames) {
        ca_context* context = nullptr;
        if (int error = ca_context_create(&context); error != CA_SUCCESS) {
            return failure(PlatformError::failed(QStringLiteral("Alarm sound"), QString::fromUtf8(ca_strerror(error))));
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Quorlin", nullptr);
        auto playback = std::make_unique<CanberraPlayback>(context, name.toUtf8());
        const int error = playback->play();
        if (error == CA_SUCCESS) return std::unique_ptr<AlarmPlayback>(std::move(playback));
        lastError = QString::fromUtf8(ca_strerror(error));
        if (error != CA_ERROR_NOTFOUND) break; // no sound server or no driver: the other names will not play either
    }
    return failure(PlatformError::failed(QStringLiteral("Alarm sound"), lastError));
}
