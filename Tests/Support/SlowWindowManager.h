#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <xcb/xcb.h>

// A slow window manager, on a thread of its own. It says it takes activation requests (_NET_ACTIVE_WINDOW in the
// root's _NET_SUPPORTED), maps the windows it is asked to a moment later (as one that decorates them first) and
// places them as asked.
// - `Activation::never`: it maps 150 ms after the request and honours no activation request, as one that
//   prevents focus stealing may; only a program's own focus request moves the keys.
// - `Activation::atOnce`: it handles every event as it comes: it gives the keys to a window it manages when asked,
//   and names the active window as the focus moves (none while the keys are with a window it does not manage), as
//   openbox does.
// - `Activation::late`: the same, busy: it handles every event in turn 300 ms after it came.
// It stops, and its properties go, with the object.
class SlowWindowManager {
public:
    enum class Activation { never, atOnce, late };
    static constexpr std::chrono::milliseconds lateBy{300};

    explicit SlowWindowManager(Activation activation = Activation::never);
    ~SlowWindowManager();
    SlowWindowManager(const SlowWindowManager&) = delete;
    SlowWindowManager& operator=(const SlowWindowManager&) = delete;

    // False without an X display or while another window manager runs.
    bool isAnnounced() const { return m_announced; }
    // A window of another program, mapped at (x, y) and given the keys; it lives as long as this object. 0 on failure.
    unsigned long otherProgramsWindow(int x = 700, int y = 500);
    // How many activation requests it has acted on.
    int activations() const { return m_activations; }
    // The window the X server sends the keys to (0 for none, 1 for the pointer's root).
    static unsigned long inputFocus();
    static void setInputFocus(unsigned long window);

private:
    void manage();
    void handle(const xcb_generic_event_t* event);
    void nameActive(xcb_window_t window);

    struct Connections;
    Connections* m_x = nullptr;
    Activation m_activation;
    bool m_announced = false;
    std::atomic<int> m_activations{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
