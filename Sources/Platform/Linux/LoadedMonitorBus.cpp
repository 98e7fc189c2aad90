#include "Platform/Linux/LoadedMonitorBus.h"

#include "Platform/Linux/ModuleLoading.h"

QStringList LoadedMonitorBus::defaultModulePaths() {
    return ModuleLoading::paths(QStringLiteral("libQuorlinDdcutil.so"), QStringLiteral(QUORLIN_DDCUTIL_MODULE));
}

LoadedMonitorBus::LoadedMonitorBus(QStringList modulePaths) : m_paths(std::move(modulePaths)) {}

LoadedMonitorBus::~LoadedMonitorBus() { m_bus.reset(); } // before the module holding its code could go

MonitorBus* LoadedMonitorBus::bus() {
    if (!m_tried) {
        m_tried = true;
        m_bus = ModuleLoading::make<MonitorBus>(m_library, m_paths, "quorlinCreateMonitorBus");
    }
    return m_bus.get();
}

QList<MonitorBus::Monitor> LoadedMonitorBus::list() {
    std::lock_guard lock(m_mutex);
    MonitorBus* b = bus();
    return b ? b->list() : QList<Monitor>();
}

std::optional<int> LoadedMonitorBus::get(const QString& monitorId, quint8 feature) {
    std::lock_guard lock(m_mutex);
    MonitorBus* b = bus();
    return b ? b->get(monitorId, feature) : std::nullopt;
}

bool LoadedMonitorBus::set(const QString& monitorId, quint8 feature, int value) {
    std::lock_guard lock(m_mutex);
    MonitorBus* b = bus();
    return b && b->set(monitorId, feature, value);
}

void LoadedMonitorBus::release() {
    std::lock_guard lock(m_mutex);
    m_bus.reset();
    m_tried = false;
}
