#pragma once

#include <QSet>
#include <QString>

// Why global hot keys are off for a while.
enum class SuspensionReason { palette, recording, remoteControl };

inline size_t qHash(SuspensionReason reason, size_t seed = 0) { return ::qHash(int(reason), seed); }

// The case name, as logged.
QString caseName(SuspensionReason reason);

// The reasons in force; hot keys are suspended exactly while it is not empty.
struct SuspensionReasons {
    QSet<SuspensionReason> active;
    bool operator==(const SuspensionReasons&) const = default;
};
