#pragma once

#include "Platform/Linux/MonitorBus.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Monitors in memory: `monitors` are listed, `values` hold each monitor's features ("<id>/<code>"), every write
// is recorded as "<id> 0x<code>=<value>". `failing` monitor ids refuse writes.
class FakeMonitorBus : public MonitorBus {
public:
    QList<Monitor> list() override {
        QMutexLocker lock(&mutex);
        ++listings;
        return monitors;
    }
    std::optional<int> get(const QString& id, quint8 feature) override {
        QMutexLocker lock(&mutex);
        const QString key = id + QLatin1Char('/') + QString::number(feature);
        return values.contains(key) ? std::optional<int>(values.value(key)) : std::nullopt;
    }
    bool set(const QString& id, quint8 feature, int value) override {
        QMutexLocker lock(&mutex);
        writes << QStringLiteral("%1 0x%2=%3").arg(id).arg(feature, 2, 16, QLatin1Char('0')).arg(value);
        if (failing.contains(id)) return false;
        values.insert(id + QLatin1Char('/') + QString::number(feature), value);
        return true;
    }

    // A monitor with the usual maxima of 100 for brightness, contrast and the three gains.
    static Monitor monitor(const QString& id, const QString& model, const QString& output) {
        Monitor m{id, model, output, {}};
        for (quint8 code : {brightness, contrast, redGain, greenGain, blueGain}) m.maxima.insert(code, 100);
        return m;
    }

    QMutex mutex;
    QList<Monitor> monitors;
    QHash<QString, int> values;
    QStringList failing;
    QStringList writes;
    int listings = 0;
};
