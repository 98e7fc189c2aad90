#include "Platform/Linux/LoadedCalendarStore.h"

#include "Platform/Linux/LoadedAddressBook.h"
#include "Platform/Linux/ModuleLoading.h"

QStringList LoadedCalendarStore::defaultModulePaths() { return LoadedAddressBook::defaultModulePaths(); }

LoadedCalendarStore::LoadedCalendarStore(QStringList modulePaths) : m_paths(std::move(modulePaths)) {}

LoadedCalendarStore::~LoadedCalendarStore() { m_store.reset(); } // ends its work before the module could go

void LoadedCalendarStore::setChangeHandler(std::function<void()> changed) {
    std::lock_guard lock(m_mutex);
    if (m_store) return m_store->setChangeHandler(std::move(changed));
    m_changed = std::move(changed);
}

void LoadedCalendarStore::fetch(const QDateTime& from, const QDateTime& to, Done done) {
    std::unique_lock lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        m_store = ModuleLoading::make<CalendarStore>(m_library, m_paths, "quorlinCreateCalendarStore");
        if (m_store && m_changed) m_store->setChangeHandler(std::exchange(m_changed, nullptr));
    }
    if (m_store) return m_store->fetch(from, to, std::move(done));
    lock.unlock();
    done(CalendarSnapshot{}); // not reachable
}
