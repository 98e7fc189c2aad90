#pragma once

#include "Platform/PresenceReadings.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>

// logind's inhibitor records, "a(ssssuu)": what, who, why, mode, uid, pid.
Q_DECLARE_METATYPE(PowerInhibitor)

inline QDBusArgument& operator<<(QDBusArgument& argument, const PowerInhibitor& inhibitor) {
    argument.beginStructure();
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid << inhibitor.pid;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, PowerInhibitor& inhibitor) {
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

namespace LogindInhibitors {

inline void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PowerInhibitor>();
        qDBusRegisterMetaType<QList<PowerInhibitor>>();
        return true;
    }();
    (void)registered;
}

inline const QString service = QStringLiteral("org.freedesktop.login1");
inline const QString managerPath = QStringLiteral("/org/freedesktop/login1");
inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

} // namespace LogindInhibitors
