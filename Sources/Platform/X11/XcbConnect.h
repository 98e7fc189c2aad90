#pragma once

#include <xcb/xcb.h>

#include <mutex>

// xcb_connect for connections opened on any thread. xcb asks libXau for the authority file's name, which libXau
// writes into one static buffer on every call: connections opened on several threads at once (the hot keys on the
// main thread, the client windows on a worker, the key tap and the presence readings on threads of their own)
// take turns. Inline, so that every library shares the one mutex.
inline xcb_connection_t* xcbConnect(const char* display, int* screen) {
    static std::mutex turns;
    const std::lock_guard lock(turns);
    return xcb_connect(display, screen);
}
