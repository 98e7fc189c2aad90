#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// A private session bus with an unlocked gnome-keyring Secret Service, started once per test process and stopped
// at its end. It points this process's DBUS_SESSION_BUS_ADDRESS at the private bus, so it must start before
// anything in the process talks to D-Bus. The user's own keyring is never touched.
class SecretServiceSession {
public:
    static SecretServiceSession& shared();
    ~SecretServiceSession();

    bool isRunning() const { return m_running; }
    // Why it is not running (for GTEST_SKIP).
    QString problem() const { return m_problem; }

private:
    SecretServiceSession();
    bool start();
    void stopWhenThisProcessEnds();

    bool m_running = false;
    QString m_problem;
    qint64 m_busPid = 0;
    qint64 m_keyringPid = 0;
    std::unique_ptr<QTemporaryDir> m_home;
};
