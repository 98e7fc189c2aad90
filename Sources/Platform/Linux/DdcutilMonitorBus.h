#pragma once

#include "Platform/Linux/MonitorBus.h"

#include <QByteArray>

// Monitors over DDC/CI through libddcutil (needs /dev/i2c-* and the i2c-dev kernel module). Each monitor's output
// is the DRM connector whose EDID matches the monitor's.
class DdcutilMonitorBus : public MonitorBus {
public:
    explicit DdcutilMonitorBus(QString drmRoot = QStringLiteral("/sys/class/drm")) : m_drmRoot(std::move(drmRoot)) {}
    ~DdcutilMonitorBus() override;

    QList<Monitor> list() override;
    std::optional<int> get(const QString& monitorId, quint8 feature) override;
    bool set(const QString& monitorId, quint8 feature, int value) override;

    // The connector name ("DP-1") of the DRM connector below `drmRoot` whose EDID begins with `edid`; empty when
    // none does.
    static QString connectorForEdid(const QString& drmRoot, const QByteArray& edid);

private:
    struct Open;
    Open* open(const QString& monitorId);
    void closeAll();

    QString m_drmRoot;
    QHash<QString, Open*> m_open; // handles of the last detection, by monitor id
};
