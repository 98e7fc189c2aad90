#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <functional>
#include <memory>

class SystemWakeSubscription {
public:
    virtual ~SystemWakeSubscription() = default; // no callback runs afterwards
};

// Tells when the computer has woken from sleep, on the thread that asked (the main thread).
class SystemWake {
public:
    using Handler = std::function<void()>;
    virtual ~SystemWake() = default;

    virtual Result<std::unique_ptr<SystemWakeSubscription>, PlatformError> observeDidWake(Handler handler) = 0;
};
