/*
 * Runs a minimal X window manager on its own thread: it claims the root window, advertises
 * _NET_ACTIVE_WINDOW, maps windows after a delay and grants configure requests, but does not act
 * on activation requests. The constructor finishes its setup on the manager connection before
 * starting the thread, and the destructor joins the thread before using that connection again. The
 * other program's window and the focus calls use connections of their own. If no display answers
 * or the root is already claimed, no thread starts.
 */
#include "Support/UnheedingWindowManager.h"
#include "Support/XcbTestCalls.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace XcbTestCalls;

namespace {

constexpr auto mapDelay = std::chrono::milliseconds(150);

// xcb_connect returns a connection object even on failure, and that object has to be released with
// xcb_disconnect as well.
xcb_connection_t* connectOrNull() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) return c;
    xcb_disconnect(c);
    return nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Asks the window to be placed as requested, field by field.
void configureAsAsked(xcb_connection_t* c, const xcb_configure_request_event_t* e) {
    // X expects one value for each set mask bit, packed from the lowest bit up, so the tests below
    // must keep this order. A mask of X and WIDTH sends just x, width.
    uint32_t values[7];
    int n = 0;
    const uint16_t mask = e->value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(e->x);
    if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(e->y);
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e->width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e->height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = e->border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = e->sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = e->stack_mode;
    xcb_configure_window(c, e->window, mask, values);
}

} // namespace

struct UnheedingWindowManager::Connections {
    xcb_connection_t* manager = nullptr; // the manager's, read on its thread
    xcb_connection_t* other = nullptr;   // the other program's, holding its window
    // Stays 0 until otherProgramsWindow has made the window, which is how later calls know to
    // reuse it.
    xcb_window_t otherWindow = 0;
};

UnheedingWindowManager::UnheedingWindowManager() : m_x(new Connections) {
    m_x->manager = connectOrNull();
    if (!m_x->manager) return;
    xcb_connection_t* c = m_x->manager;
    const xcb_window_t root = rootOf(c);
    // Redirect turns other clients' map and configure calls into requests sent here. X grants it
    // to one client at a time, hence the checked call.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (auto* error = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(error); // another window manager holds the root
        return;
    }
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &activeWindow);
    roundTrip(c);
    // Set only after the root is claimed, so the destructor never deletes a _NET_SUPPORTED that
    // belongs to another manager.
    m_announced = true;
    m_thread = std::thread([this] { manage(); });
}

UnheedingWindowManager::~UnheedingWindowManager() {
    m_stop = true;
    // Not joinable when the constructor returned early.
    if (m_thread.joinable()) m_thread.join();
    if (m_x->other) xcb_disconnect(m_x->other); // and its window with it
    if (m_x->manager) {
        if (m_announced) {
            xcb_delete_property(m_x->manager, rootOf(m_x->manager), atom(m_x->manager, "_NET_SUPPORTED"));
            roundTrip(m_x->manager);
        }
        xcb_disconnect(m_x->manager);
    }
    delete m_x;
}

// Maps what it is asked to a moment later, as a manager that decorates the window first does, and places it as
// asked; activation requests and everything else go unanswered.
void UnheedingWindowManager::manage() {
    using Clock = std::chrono::steady_clock;
    xcb_connection_t* c = m_x->manager;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    std::vector<std::pair<Clock::time_point, xcb_window_t>> maps;
    while (!m_stop && !xcb_connection_has_error(c)) {
        // Drains the queue before sleeping: events xcb has already read from the socket would not
        // wake poll.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit only marks events sent by another client with SendEvent, so it is masked
            // off before the type is compared.
            switch (event->response_type & ~0x80) {
            case XCB_MAP_REQUEST:
                maps.emplace_back(Clock::now() + mapDelay, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST: configureAsAsked(c, reinterpret_cast<xcb_configure_request_event_t*>(event)); break;
            default: break;
            }
            std::free(event);
        }
        // Maps each window that is due and drops it from the list in one pass; a request taken at
        // 0 ms is mapped on the first pass from 150 ms on.
        std::erase_if(maps, [&](const auto& due) {
            if (due.first > Clock::now()) return false;
            xcb_map_window(c, due.second);
            return true;
        });
        // Map and configure calls are only buffered until this flush, and must go out before the
        // wait.
        xcb_flush(c);
        // Neither m_stop nor a due map makes the socket readable, so the 5 ms timeout is what gets
        // them noticed.
        poll(&fd, 1, 5);
    }
}

unsigned long UnheedingWindowManager::otherProgramsWindow(int x, int y) {
    // There is one such window per manager; later calls return it and ignore x and y.
    if (m_x->otherWindow) return m_x->otherWindow;
    xcb_connection_t* c = connectOrNull();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    // The map is redirected to the manager, which delays it, and X refuses focus to a window that
    // is not viewable. The wait gives up after 5 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!isViewable(c, window) && std::chrono::steady_clock::now() < until) poll(nullptr, 0, 5); // mapped by the manager
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    roundTrip(c);
    // The connection stays open because the server destroys a client's windows when it
    // disconnects.
    m_x->other = c;
    m_x->otherWindow = window;
    return window;
}

unsigned long UnheedingWindowManager::inputFocus() {
    // A separate connection keeps this call off the one the manager thread is reading.
    xcb_connection_t* c = connectOrNull();
    if (!c) return 0;
    unsigned long focus = 0;
    if (auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
        focus = reply->focus;
        std::free(reply);
    }
    xcb_disconnect(c);
    return focus;
}

// Sets the focus directly at the server; redirection does not cover focus, so the manager has no
// say in it.
void UnheedingWindowManager::setInputFocus(unsigned long window) {
    xcb_connection_t* c = connectOrNull();
    if (!c) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window), XCB_CURRENT_TIME);
    roundTrip(c);
    xcb_disconnect(c);
}
