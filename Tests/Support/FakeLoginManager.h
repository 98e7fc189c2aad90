/*
 * Serves the login manager's D-Bus interface from inside the test process. The constructor
 * connects to the given bus, exports an adaptor on a plain QObject and claims the service name,
 * and ready() tells whether both registrations worked. Method calls are answered from the
 * adaptor's two fields, while lock changes go out as raw signal messages that merely carry the
 * session's path, so no session object is exported.
 */
#pragma once

#include "Platform/Linux/LogindInhibitors.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

// logind's manager as the presence readings use it: one session for every process, and inhibitors from a table.
class FakeLoginManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLoginManagerAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QList<PowerInhibitor> inhibitors;
    QString sessionPath;

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
    QList<PowerInhibitor> ListInhibitors() { return inhibitors; }
};

// A stand-in for systemd-logind on a bus of the test's own: owns "org.freedesktop.login1", answers
// GetSessionByPID and ListInhibitors, and sends the session's Lock, Unlock and LockedHint changes.
class FakeLoginManager {
public:
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/_31";

    explicit FakeLoginManager(const QString& busAddress)
        : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-login1"))) {
        // QtDBus can marshal a custom list type only once it is registered, so this precedes
        // exporting the adaptor.
        LogindInhibitors::registerTypes();
        m_adaptor = new FakeLoginManagerAdaptor(&m_manager);
        m_adaptor->sessionPath = QString::fromLatin1(sessionPath);
        // The object comes first, so a client that sees the name appear can call it at once; if
        // that fails, the name is not claimed.
        m_ready = m_bus.registerObject(LogindInhibitors::managerPath, &m_manager) &&
                  m_bus.registerService(LogindInhibitors::service);
    }
    ~FakeLoginManager() {
        m_bus.unregisterService(LogindInhibitors::service);
        m_bus.unregisterObject(LogindInhibitors::managerPath);
        // Frees the fixed connection name, so a later instance can connect to another address
        // under it.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));
    }
    bool ready() const { return m_ready; }
    void setInhibitors(const QList<PowerInhibitor>& inhibitors) { m_adaptor->inhibitors = inhibitors; }

    void sendLock(bool locked) {
        m_bus.send(QDBusMessage::createSignal(QString::fromLatin1(sessionPath), LogindInhibitors::sessionInterface,
                                              locked ? QStringLiteral("Lock") : QStringLiteral("Unlock")));
    }
    void sendLockedHint(bool locked) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(sessionPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries interface, changed values and invalidated names; the empty
        // list completes that signature.
        signal << LogindInhibitors::sessionInterface << QVariantMap{{QStringLiteral("LockedHint"), locked}}
               << QStringList{};
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    QObject m_manager;
    // Owned by m_manager, its QObject parent.
    FakeLoginManagerAdaptor* m_adaptor = nullptr;
    bool m_ready = false;
};
