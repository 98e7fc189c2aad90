#pragma once

#include <QHash>
#include <QMutex>

#include <memory>
#include <typeindex>

// The platform interfaces in use, set up once at start (each backend library's install function) or by tests (fakes).
// Feature code asks for an interface by type; nullptr means none was installed.
class PlatformRegistry {
public:
    static PlatformRegistry& shared();

    template <class Interface> void set(std::shared_ptr<Interface> implementation) {
        QMutexLocker lock(&m_mutex);
        m_entries.insert(std::type_index(typeid(Interface)), std::static_pointer_cast<void>(implementation));
    }
    template <class Interface> std::shared_ptr<Interface> get() const {
        QMutexLocker lock(&m_mutex);
        return std::static_pointer_cast<Interface>(m_entries.value(std::type_index(typeid(Interface))));
    }
    template <class Interface> void reset() {
        QMutexLocker lock(&m_mutex);
        m_entries.remove(std::type_index(typeid(Interface)));
    }
    void clear();

private:
    mutable QMutex m_mutex;
    QHash<std::type_index, std::shared_ptr<void>> m_entries;
};
