#pragma once

#include "Platform/Linux/MonitorBus.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>

// The DDC/CI bus of the QuorlinDdcutil module, loaded on the first call, so libddcutil's probing of the system
// costs a start nothing and prints nothing then. Without the module there are no monitors and nothing is written.
class LoadedMonitorBus : public MonitorBus {
public:
    static QStringList defaultModulePaths();

    explicit LoadedMonitorBus(QStringList modulePaths = defaultModulePaths());
    ~LoadedMonitorBus() override;

    QList<Monitor> list() override;
    std::optional<int> get(const QString& monitorId, quint8 feature) override;
    bool set(const QString& monitorId, quint8 feature, int value) override;

private:
    MonitorBus* bus();

    const QStringList m_paths;
    std::mutex m_mutex;
    bool m_tried = false;
    QLibrary m_library;
    std::unique_ptr<MonitorBus> m_bus;
};
