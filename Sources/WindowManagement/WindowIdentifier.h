#pragma once

#include <QHashFunctions>
#include <QString>

// The key of a window's frame history: its process and title. Windows of one process with equal titles share it.
struct WindowIdentifier {
    qint32 pid = 0;
    QString title;
    bool operator==(const WindowIdentifier&) const = default;
};

inline size_t qHash(const WindowIdentifier& w, size_t seed = 0) { return qHashMulti(seed, w.pid, w.title); }
