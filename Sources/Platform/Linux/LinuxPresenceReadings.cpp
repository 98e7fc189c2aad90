/*
 * Answers two kinds of question about presence: a reading on demand and a lasting watch. A reading
 * asks the X server, logind and the sound server in turn on the caller's thread, and a source that
 * does not answer leaves its part of the result as it was. A watch is driven by signals and hands
 * lock and blank changes to the caller's handlers. Both use the same two bus connections, while
 * the sound server connection is opened on first need and kept until it fails or is given up.
 */
#include "Platform/Linux/LinuxPresenceReadings.h"

#include "Platform/Linux/LogindInhibitors.h"
#include "Platform/Pulse/PulseSession.h"
#include "Platform/Pulse/PulseStreams.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {

const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// An empty address gives the process's shared bus. Any other address opens a private connection,
// whose name goes into the list so that the destructor can close it.
QDBusConnection busAt(const QString& address, QDBusConnection::BusType fallback, QStringList& names) {
    if (address.isEmpty())
        return fallback == QDBusConnection::SystemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    // Qt keeps connections by name for the whole process, so a fixed name would make two instances
    // share one connection.
    const QString name = QStringLiteral("quorlin-presence-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    names << name;
    return QDBusConnection::connectToBus(address, name);
}

// Holds both watches for the caller; destroying it ends them.
class Watch : public PresenceWatch {
public:
    std::unique_ptr<ScreenLockWatch> lock;
    std::unique_ptr<XcbBlankWatch> blank;
};

} // namespace

LinuxPresenceReadings::LinuxPresenceReadings() : LinuxPresenceReadings(Options()) {}

LinuxPresenceReadings::LinuxPresenceReadings(Options options)
    : m_options(std::move(options)), m_idle(m_options.display),
      m_systemBus(busAt(m_options.systemBus, QDBusConnection::SystemBus, m_ownConnections)),
      m_sessionBus(busAt(m_options.sessionBus, QDBusConnection::SessionBus, m_ownConnections)) {
    // Must run before the first inhibitors() call, whose qdbus_cast needs the registered types.
    LogindInhibitors::registerTypes();
}

LinuxPresenceReadings::~LinuxPresenceReadings() {
    // Only private connections are listed, so the shared buses stay open for the rest of the
    // process.
    for (const QString& name : m_ownConnections) QDBusConnection::disconnectFromBus(name);
}

QList<PowerInhibitor> LinuxPresenceReadings::inhibitors() {
    if (!m_systemBus.isConnected()) return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(LogindInhibitors::service, LogindInhibitors::managerPath,
                                                             LogindInhibitors::managerInterface,
                                                             QStringLiteral("ListInhibitors"));
    // Blocks the calling thread until logind answers or the time-out passes.
    const QDBusMessage reply = m_systemBus.call(call, QDBus::Block, m_options.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QVariant answer = reply.arguments().constFirst();
    // Qt hands over a compound D-Bus value still packed, as a QDBusArgument; a plain value stops
    // here.
    if (!answer.canConvert<QDBusArgument>()) return {};
    const QDBusArgument argument = answer.value<QDBusArgument>();
    // An array of structs, each with four strings and two unsigned 32-bit numbers. Unpacking
    // relies on this layout, so it is checked first.
    if (argument.currentSignature() != u"a(ssssuu)") return {};
    return qdbus_cast<QList<PowerInhibitor>>(argument);
}

PresenceReading LinuxPresenceReadings::read() {
    PresenceReading reading;
    const XcbIdleQuery::Reading x = m_idle.read();
    reading.idleSeconds = x.idleSeconds;
    reading.displaysOff = x.displaysOff;
    reading.inhibitors = inhibitors();
    // Without a sound server, playback and recording keep the values that a new PresenceReading
    // has.
    if (const auto found = streams()) {
        reading.playback = found->playback;
        reading.recording = found->recording;
    }
    return reading;
}

// Gives up the sound server connection between readings; the next read() opens a new one.
void LinuxPresenceReadings::rest() { m_sound.reset(); }

// A connection that broke (the server restarted) is made again once in the same reading.
std::optional<SoundStreams> LinuxPresenceReadings::streams() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_sound) m_sound = std::make_unique<PulseSession>(m_options.soundServer, m_options.timeoutMs, "Quorlin presence");
        m_sound->restartDeadline(m_options.timeoutMs);
        if (auto found = PulseStreams::list(*m_sound)) return found;
        // Asked before the reset, which destroys the session. True after the first failed listing
        // leads to a second try with a new session, so one reading builds two sessions at most.
        const bool wasConnected = m_sound->ready();
        m_sound.reset();
        if (!wasConnected) break; // no server now; try again at the next reading
    }
    return std::nullopt;
}

std::unique_ptr<PresenceWatch> LinuxPresenceReadings::watch(Handlers handlers) {
    auto watch = std::make_unique<Watch>();
    // The watch gets its own handles to the same bus connections, not new connections.
    watch->lock = std::make_unique<ScreenLockWatch>(m_systemBus, m_sessionBus, std::move(handlers.screenLock),
                                                    m_options.timeoutMs);
    watch->blank = std::make_unique<XcbBlankWatch>(m_options.display, std::move(handlers.screenBlank));
    return watch;
}

// Reports changes only: the handler is not called with the state at the start.
ScreenLockWatch::ScreenLockWatch(QDBusConnection systemBus, QDBusConnection sessionBus,
                                 std::function<void(bool)> locked, int timeoutMs)
    : m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)), m_locked(std::move(locked)) {
    // The empty service and path match any sender, so it does not matter which program plays the
    // screen saver.
    m_sessionBus.connect({}, {}, screenSaverInterface, QStringLiteral("ActiveChanged"), this,
                         SLOT(screenSaverActiveChanged(bool)));
    // Without a system bus the screen saver's signal remains the only source.
    if (!m_systemBus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(LogindInhibitors::service, LogindInhibitors::managerPath,
                                                       LogindInhibitors::managerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(QCoreApplication::applicationPid());
    // Asynchronous, so construction does not wait for logind; the answer needs a running event
    // loop. The watcher is a child of this object, so if the watch goes first the callback never
    // runs.
    auto* pending = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call, timeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *pending;
        // An error, such as for a process outside any logind session, leaves the session path
        // empty and nothing more is followed.
        if (reply.isValid()) followSession(reply.value().path());
    });
}

ScreenLockWatch::~ScreenLockWatch() {
    // A disconnect has to name the same service, path, interface, signal and slot as its connect,
    // so change them in pairs.
    m_sessionBus.disconnect({}, {}, screenSaverInterface, QStringLiteral("ActiveChanged"), this,
                            SLOT(screenSaverActiveChanged(bool)));
    if (m_sessionPath.isEmpty()) return;
    const QString& service = LogindInhibitors::service;
    const QString& interface = LogindInhibitors::sessionInterface;
    m_systemBus.disconnect(service, m_sessionPath, interface, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_systemBus.disconnect(service, m_sessionPath, interface, QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
    m_systemBus.disconnect(service, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                           SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void ScreenLockWatch::followSession(const QString& path) {
    // Kept for the destructor, which needs the path to undo these connections.
    m_sessionPath = path;
    const QString& service = LogindInhibitors::service;
    const QString& interface = LogindInhibitors::sessionInterface;
    m_systemBus.connect(service, path, interface, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_systemBus.connect(service, path, interface, QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
    m_systemBus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

// One lock can arrive through several signals, and repeats are not filtered, so the handler must
// accept the same value twice.
void ScreenLockWatch::report(bool locked) {
    if (m_locked) m_locked(locked);
}

void ScreenLockWatch::sessionLocked() { report(true); }
void ScreenLockWatch::sessionUnlocked() { report(false); }

// The signal covers all properties of the object. A change without LockedHint, or one on another
// interface, reports nothing.
void ScreenLockWatch::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (interface == LogindInhibitors::sessionInterface && hint != changed.constEnd()) report(hint->toBool());
}

void ScreenLockWatch::screenSaverActiveChanged(bool active) { report(active); }
