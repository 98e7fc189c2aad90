#pragma once

#include <QDBusAbstractAdaptor>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// logind's session object as far as the backlight needs it: SetBrightness calls are recorded as
// "<subsystem> <device> <level>". Register its parent at a session path ("/org/freedesktop/login1/session/auto")
// under "org.freedesktop.login1".
class FakeLogin1Session : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    explicit FakeLogin1Session(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QStringList calls() {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    void SetBrightness(const QString& subsystem, const QString& device, uint level) {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("%1 %2 %3").arg(subsystem, device).arg(level);
    }

private:
    QMutex m_mutex;
    QStringList m_calls;
};
