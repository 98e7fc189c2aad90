#pragma once

#include "Platform/Linux/MonitorBus.h"

#include <QByteArray>
#include <QtGlobal>

// Monitors over DDC/CI through libddcutil (needs /dev/i2c-* and the i2c-dev kernel module). Each monitor's output
// is the DRM connector whose EDID matches the monitor's. It lives in a module of its own (QuorlinDdcutil), loaded by
// `LoadedMonitorBus` on first use: the library probes the system and prints when it loads.
class DdcutilMonitorBus : public MonitorBus {
public:
    explicit DdcutilMonitorBus(QString drmRoot = QStringLiteral("/sys/class/drm")) : m_drmRoot(std::move(drmRoot)) {}
    ~DdcutilMonitorBus() override;

    QList<Monitor> list() override;
    std::optional<int> get(const QString& monitorId, quint8 feature) override;
    bool set(const QString& monitorId, quint8 feature, int value) override;

private:
    struct Open;
    Open* open(const QString& monitorId);
    void closeAll();

    QString m_drmRoot;
    QHash<QString, Open*> m_open; // handles of the last detection, by monitor id
};

// The module's one entry point: a new bus, owned by the caller.
extern "C" Q_DECL_EXPORT MonitorBus* quorlinCreateMonitorBus();
