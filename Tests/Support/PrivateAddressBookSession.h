#pragma once

#include "Support/PrivateSessionBus.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

// A session of its own for Evolution Data Server: a home and XDG folders in a temporary directory and a private
// session bus on which the address-book services start by D-Bus activation (or, `withServices` false, a bus that
// knows no services at all). The desktop's own address book is never touched. Work against it runs in a child
// process started with `environment()`, whose D-Bus library has not met another bus yet.
class PrivateAddressBookSession {
public:
    static bool available();

    explicit PrivateAddressBookSession(bool withServices = true);
    ~PrivateAddressBookSession();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString problem() const { return m_problem; }
    // HOME, the XDG folders and DBUS_SESSION_BUS_ADDRESS of the session.
    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_home;
    PrivateSessionBus m_bus;
    QString m_address;
    QString m_problem;
    QProcessEnvironment m_environment;
};
