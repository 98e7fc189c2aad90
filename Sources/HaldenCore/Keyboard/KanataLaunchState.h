#pragma once

#include <QString>

#include <optional>

// What the service manager reports about the kanata background service.
struct KanataLaunchState {
    QString state;                   // the unit's sub-state, such as "running"
    std::optional<qint32> pid;       // the main process, absent when none runs
    std::optional<QString> lastExit; // exit status of the last main process that ended; absent when none ended

    bool operator==(const KanataLaunchState&) const = default;
};
