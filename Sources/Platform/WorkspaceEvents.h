#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"
#include "Platform/WindowControl.h"

#include <QObject>

#include <functional>

// Applications starting, coming to the front and leaving it.
class WorkspaceEvents {
public:
    struct Handlers {
        std::function<void(const RunningApplication&)> didLaunch;
        std::function<void(const RunningApplication&)> didActivate;
        std::function<void(const RunningApplication&)> didDeactivate;
    };

    virtual ~WorkspaceEvents() = default;

    // Calls the handlers on the main thread while `context` lives, until `stopObserving(context)`.
    virtual Result<void, PlatformError> observe(QObject* context, Handlers handlers) = 0;
    virtual void stopObserving(QObject* context) = 0;
};
