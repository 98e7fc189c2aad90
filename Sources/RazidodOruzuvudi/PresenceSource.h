#pragma once

#include "RazidodOruzuvudi/PresenceSignals.h"

#include <functional>

// What the routine module needs of a presence monitor: samples on the main thread while started, at a period
// it sets.
class PresenceSource {
public:
    virtual ~PresenceSource() = default;

    std::function<void(const PresenceSignals&)> onSample;

    virtual void start() = 0;
    virtual void stop() = 0;
    // A different period restarts the sampling at once; an equal one changes nothing.
    virtual void setInterval(double seconds) = 0;
};
