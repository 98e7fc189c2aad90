/*
 * Keeps the outputs, their last accepted ramps and a change flag behind one mutex.
 */
#pragma once

#include "Platform/DisplayGamma.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

// Outputs in memory; the ramps each output was last given are kept in `ramps`.
class FakeDisplayGamma : public DisplayGamma {
public:
    QList<Output> outputs() override {
        QMutexLocker lock(&mutex);
        return list;
    }
    bool setRamps(const QString& output, const ColourRamp::Ramps& given) override {
        QMutexLocker lock(&mutex);
        // The output must be listed with a positive gamma size equal to the red ramp's length:
        // size 256 accepts 256 entries and refuses 255. A refusal keeps the earlier ramps.
        for (const Output& o : list)
            if (o.name == output && o.gammaSize > 0 && given.red.size() == o.gammaSize) {
                ramps.insert(output, given);
                return true;
            }
        return false;
    }
    bool takeScreenChange() override {
        QMutexLocker lock(&mutex);
        // Reading clears the flag, so one change is reported once.
        return std::exchange(changed, false);
    }

    QMutex mutex;
    QList<Output> list;
    QHash<QString, ColourRamp::Ramps> ramps;
    bool changed = false;
};
