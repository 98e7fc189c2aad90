#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PulseRecorder;

namespace ondel {

// The one microphone stream of the engine: 16 kHz mono speech PCM, shared by whoever needs it (a dictation, a
// meeting). It runs while at least one user holds it.
class Capture : public QObject {
    Q_OBJECT
public:
    enum class User { dictation = 1, meeting = 2 };
    using Opened = std::function<void(std::optional<QString> failure)>;

    static constexpr int sampleRate = 16000;

    // `server` empty: the session's sound server.
    explicit Capture(QByteArray server = {}, QObject* parent = nullptr);
    ~Capture() override;

    // Takes the stream for `user`, opening it from `microphone` (a source name, or "system-default") unless it
    // runs. `done` runs on the main thread once the stream runs, or with the reason it could not.
    void acquire(User user, const QString& microphone, Opened done);
    // Gives `user`'s part back. Everything recorded until now has gone out through `samples` before `done` runs.
    void release(User user, std::function<void()> done = {});
    bool holds(User user) const { return m_users & int(user); }

Q_SIGNALS:
    // Main thread, in recording order.
    void samples(const QByteArray& pcm);
    // The stream ended by itself (the server or the device went away); every user has lost it.
    void failed();

private:
    void opened(std::shared_ptr<PulseRecorder> recorder, std::optional<QString> failure);
    void close();

    QByteArray m_server;
    std::shared_ptr<PulseRecorder> m_recorder;
    int m_users = 0;
    bool m_opening = false;
    QList<std::pair<User, Opened>> m_waiting;
    quint64 m_generation = 0; // a stream that failed is not the one a late callback reports on
    // Per user, how often it took the stream: a release still waiting for the tail does not end a newer hold.
    QHash<int, quint64> m_leases;
};

} // namespace ondel
