#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The desktop's tray, where the application's icon goes: a panel or tray program that may start after the
// application (at login both start side by side) and may start again later. Main thread.
class SystemTrayHost {
public:
    virtual ~SystemTrayHost() = default;

    // Whether a tray is there now.
    virtual bool isAvailable() = 0;
    // Calls `onAppeared` each time a tray announces itself (one that starts, or starts again), until the returned
    // watch is deleted; none where trays cannot be watched here.
    virtual std::unique_ptr<QObject> watch(std::function<void()> onAppeared) = 0;
};
