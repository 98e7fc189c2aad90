#pragma once

#include "Platform/SystemSwitches.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <functional>

// Switches in memory: a switch absent from `states` is not available; `failing` ones refuse to change; `stuck`
// ones accept a change without taking it; `withoutBackend` ones have no service at all. Records every set. Safe from the toggle queue's thread.
class FakeSystemSwitches : public SystemSwitches {
public:
    Result<bool, PlatformError> read(SystemSwitch which) override {
        QMutexLocker lock(&mutex);
        ++reads;
        if (!states.contains(which)) return failure(PlatformError::notAvailable(QStringLiteral("Switch")));
        return states.value(which);
    }
    Result<void, PlatformError> set(SystemSwitch which, bool on) override {
        QMutexLocker lock(&mutex);
        sets.append({which, on});
        if (!states.contains(which)) return failure(PlatformError::notAvailable(QStringLiteral("Switch")));
        if (failing.contains(which)) return failure(PlatformError::failed(QStringLiteral("Switch")));
        if (!stuck.contains(which)) states.insert(which, on);
        return {};
    }
    bool hasBackend(SystemSwitch which) const override { return !withoutBackend.contains(which); }
    void put(SystemSwitch which, bool on) {
        QMutexLocker lock(&mutex);
        states.insert(which, on);
    }

    QMutex mutex;
    QHash<SystemSwitch, bool> states;
    QList<SystemSwitch> failing, stuck, withoutBackend;
    QList<QPair<SystemSwitch, bool>> sets;
    int reads = 0;
};
