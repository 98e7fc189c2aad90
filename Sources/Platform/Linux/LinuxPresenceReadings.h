#pragma once

#include "Platform/Linux/XcbPresence.h"
#include "Platform/PresenceReadings.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

class PulseSession;
struct SoundStreams;

// Presence on a Linux desktop: idle time and display power from the X server, media from logind's inhibitors
// and the sound server's playback streams, the microphone from its recording streams, the lock from logind's
// session and the session screen saver, blanking from the X screen saver.
class LinuxPresenceReadings : public PresenceReadings {
public:
    struct Options {
        QString display;        // empty: DISPLAY
        QString systemBus;      // a bus address; empty: the system bus
        QString sessionBus;     // a bus address; empty: the session bus
        QByteArray soundServer; // empty: the session's sound server
        int timeoutMs = 500;    // for each call of a reading
    };

    LinuxPresenceReadings();
    explicit LinuxPresenceReadings(Options options);
    ~LinuxPresenceReadings() override;

    PresenceReading read() override;
    std::unique_ptr<PresenceWatch> watch(Handlers handlers) override;
    void rest() override;
    // Whether a sound server connection is kept now.
    bool holdsSoundServer() const { return m_sound != nullptr; }

    // logind's inhibitors; empty when it does not answer.
    QList<PowerInhibitor> inhibitors();

private:
    std::optional<SoundStreams> streams();

    const Options m_options;
    XcbIdleQuery m_idle;
    std::unique_ptr<PulseSession> m_sound; // kept between readings while the server stays connected
    QStringList m_ownConnections; // before the buses, which add to it
    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
};

// Follows logind's session (Lock, Unlock, LockedHint) and the session screen saver's ActiveChanged.
class ScreenLockWatch : public QObject {
    Q_OBJECT
public:
    ScreenLockWatch(QDBusConnection systemBus, QDBusConnection sessionBus, std::function<void(bool)> locked,
                    int timeoutMs);
    ~ScreenLockWatch() override;

private Q_SLOTS:
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void followSession(const QString& path);
    void report(bool locked);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::function<void(bool)> m_locked;
    QString m_sessionPath;
};
