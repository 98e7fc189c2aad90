#pragma once

#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <mutex>

// Facts about files that are costly to learn (a version from running the file, a digest, a build comparison),
// kept per file state: a changed file has a new identity and so a new entry. Entries are never evicted.
template <class Value>
class KanataFileFacts {
public:
    Value value(const QStringList& locations, const std::function<Value()>& compute) {
        QByteArray key;
        for (const QString& location : locations) key += KeyboardFileIdentity(location).key() + '\x1f';
        {
            std::lock_guard guard(m_lock);
            const auto it = m_values.constFind(key);
            if (it != m_values.constEnd()) return it.value();
        }
        // Computed without the lock; two probes may both compute the same fact, and either answer is right.
        Value computed = compute();
        std::lock_guard guard(m_lock);
        m_values.insert(key, computed);
        return computed;
    }

private:
    std::mutex m_lock;
    QHash<QByteArray, Value> m_values;
};
