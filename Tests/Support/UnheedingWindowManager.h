#pragma once

#include <atomic>
#include <thread>

// A window manager that says it takes activation requests (_NET_ACTIVE_WINDOW in the root's _NET_SUPPORTED) but
// honours none, as one that prevents focus stealing may: it maps (150 ms after the request, as one that decorates
// the window first) and places the windows it is asked to, on a thread of its own, and never moves the keyboard
// focus. Only a program's own focus request does. It stops, and
// its property goes, with the object.
class UnheedingWindowManager {
public:
    UnheedingWindowManager();
    ~UnheedingWindowManager();
    UnheedingWindowManager(const UnheedingWindowManager&) = delete;
    UnheedingWindowManager& operator=(const UnheedingWindowManager&) = delete;

    // False without an X display or while another window manager runs.
    bool isAnnounced() const { return m_announced; }
    // A window of another program, mapped at (x, y) and given the keys; it lives as long as this object. 0 on failure.
    unsigned long otherProgramsWindow(int x = 700, int y = 500);
    // The window the X server sends the keys to (0 for none, 1 for the pointer's root).
    static unsigned long inputFocus();
    static void setInputFocus(unsigned long window);

private:
    void manage();

    struct Connections;
    Connections* m_x = nullptr;
    bool m_announced = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
