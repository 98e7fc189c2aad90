#pragma once

#include <QtGlobal>

#include <atomic>

// The X server time of the user's latest global hot key press: focus requests carry it, since window managers
// refuse requests older than the user's last action as focus stealing. 0 until a hot key was pressed.
namespace X11UserTime {

inline std::atomic<quint32>& latest() {
    static std::atomic<quint32> time{0};
    return time;
}

} // namespace X11UserTime
