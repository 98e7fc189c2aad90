/*
 * The shared registry is created on first use, and clearing it holds its mutex.
 */
#include "Platform/PlatformRegistry.h"

PlatformRegistry& PlatformRegistry::shared() {
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
