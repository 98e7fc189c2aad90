#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// External monitors that take DDC/CI commands over their graphics i2c bus. Calls block (detection takes seconds,
// a write tens of milliseconds): callers run them off the main thread, one at a time.
class MonitorBus {
public:
    // The VCP feature codes the display utility's settings use.
    enum Feature : quint8 { brightness = 0x10, contrast = 0x12, redGain = 0x16, greenGain = 0x18, blueGain = 0x1A };

    struct Monitor {
        QString id;        // stable while the monitor stays connected ("i2c-5")
        QString modelName; // the EDID model name ("DELL U2720Q")
        QString output;    // the connector it hangs on ("DP-1"); empty when unknown
        QHash<quint8, int> maxima; // the maximum of each feature the monitor answered for
    };

    virtual ~MonitorBus() = default;
    // Detects the monitors afresh; a monitor whose bus cannot be opened is left out.
    virtual QList<Monitor> list() = 0;
    virtual std::optional<int> get(const QString& monitorId, quint8 feature) = 0;
    virtual bool set(const QString& monitorId, quint8 feature, int value) = 0;
    // Closes what the last detection opened; the next call detects again.
    virtual void release() {}
};
