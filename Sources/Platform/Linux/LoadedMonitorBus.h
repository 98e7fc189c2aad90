#pragma once

#include "Platform/Linux/MonitorBus.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>

// The DDC/CI bus of the QuorlinDdcutil module, loaded on the first call, so libddcutil's probing of the system
// costs nothing until display control is used. Without the module there are no monitors and nothing is written.
// `release()` drops the bus and its open monitors; the library stays loaded (it keeps threads of its own).
class LoadedMonitorBus : public MonitorBus {
public:
    static QStringList defaultModulePaths();

    explicit LoadedMonitorBus(QStringList modulePaths = defaultModulePaths());
    ~LoadedMonitorBus() override;

    QList<Monitor> list() override;
    std::optional<int> get(const QString& monitorId, quint8 feature) override;
    bool set(const QString& monitorId, quint8 feature, int value) override;
    void release() override;
    // Whether the module was loaded.
    bool isLoaded() const { return m_library.isLoaded(); }

private:
    MonitorBus* bus();

    const QStringList m_paths;
    std::mutex m_mutex;
    bool m_tried = false;
    QLibrary m_library;
    std::unique_ptr<MonitorBus> m_bus;
};
