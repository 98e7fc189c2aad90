/*
 * Acts as the window manager of the X display from a thread of its own, over its own connection.
 * The constructor claims the root window and announces itself before the thread starts; manage()
 * then collects events, holds them back as the Activation asks, and passes them to handle(), which
 * maps, places and focuses windows and records the active one through nameActive(). The manager's
 * connection, the managed set and the active window belong to that thread until the destructor has
 * joined it. The calls made by a test use connections of their own.
 */
#include "Support/SlowWindowManager.h"
#include "Support/XcbTestCalls.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <deque>
#include <unordered_set>

using namespace XcbTestCalls;

namespace {

// Used by `never` alone; `late` holds a map back by lateBy like its other events, and `atOnce`
// does not wait.
constexpr auto mapDelay = std::chrono::milliseconds(150);

// xcb_connect returns an object even when it fails, and that object must be disconnected too.
xcb_connection_t* connectOrNull() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) return c;
    xcb_disconnect(c);
    return nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Asks the window to be placed as requested, field by field.
void configureAsAsked(xcb_connection_t* c, const xcb_configure_request_event_t* e) {
    // The X protocol wants the values packed in the order of the mask bits, with no gaps. For X
    // and WIDTH (1 | 4 = 5), values[0] is x and values[1] the width. A negative x keeps its sign
    // in the cast: -10 becomes 0xFFFFFFF6.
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

struct SlowWindowManager::Connections {
    xcb_connection_t* manager = nullptr; // the manager's, read on its thread
    xcb_connection_t* other = nullptr;   // the other program's, holding its window
    xcb_window_t otherWindow = 0;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    std::unordered_set<xcb_window_t> managed; // on the manager's thread
    xcb_window_t active = 0;
};

SlowWindowManager::SlowWindowManager(Activation activation) : m_x(new Connections), m_activation(activation) {
    m_x->manager = connectOrNull();
    if (!m_x->manager) return;
    xcb_connection_t* c = m_x->manager;
    const xcb_window_t root = rootOf(c);
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The X server grants substructure redirection on a window to one client at a time, so an
    // error here leaves the object unannounced and without a thread.
    if (auto* error = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(error); // another window manager holds the root
        return;
    }
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &activeWindow);
    // Until a managed window gets the keys, no active window is named, not even one left from
    // before.
    xcb_delete_property(c, root, activeWindow);
    m_x->root = root;
    m_x->activeWindow = activeWindow;
    roundTrip(c);
    m_announced = true;
    // Started last, because the thread reads the root and the atom set above.
    m_thread = std::thread([this] { manage(); });
}

SlowWindowManager::~SlowWindowManager() {
    m_stop = true;
    // Joined before the connection is used below, which until then is the thread's.
    if (m_thread.joinable()) m_thread.join();
    if (m_x->other) xcb_disconnect(m_x->other); // and its window with it
    if (m_x->manager) {
        // Without this check, the properties of another window manager that holds the root would
        // be deleted.
        if (m_announced) {
            xcb_delete_property(m_x->manager, m_x->root, atom(m_x->manager, "_NET_SUPPORTED"));
            xcb_delete_property(m_x->manager, m_x->root, m_x->activeWindow);
            roundTrip(m_x->manager);
        }
        xcb_disconnect(m_x->manager);
    }
    delete m_x;
}

// Never heeding, only maps wait; busy, every event waits its turn.
void SlowWindowManager::manage() {
    using Clock = std::chrono::steady_clock;
    struct Due {
        Clock::time_point at;
        xcb_generic_event_t* event;
    };
    xcb_connection_t* c = m_x->manager;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    // Since the delay is the same for each entry, the front is the next one due. Under `never`
    // other events overtake a waiting map.
    std::deque<Due> due; // in the order they came: every one waits as long
    while (!m_stop && !xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // Each event is owned here: it is freed right after handling, or stays with the queue
            // until it is due or the loop ends.
            if (m_activation == Activation::late) due.push_back({Clock::now() + lateBy, event});
            else if (m_activation == Activation::never && (event->response_type & ~0x80) == XCB_MAP_REQUEST)
                due.push_back({Clock::now() + mapDelay, event});
            else handle(event), std::free(event);
        }
        while (!due.empty() && due.front().at <= Clock::now()) {
            handle(due.front().event);
            std::free(due.front().event);
            due.pop_front();
        }
        xcb_flush(c);
        // The 5 ms limit matters: neither a due event nor m_stop makes the descriptor readable.
        poll(&fd, 1, 5);
    }
    for (const Due& d : due) std::free(d.event);
}

void SlowWindowManager::handle(const xcb_generic_event_t* event) {
    xcb_connection_t* c = m_x->manager;
    const bool heeds = m_activation != Activation::never;
    // The top bit marks events sent by a client, as activation requests are: 161 & ~0x80 = 33,
    // XCB_CLIENT_MESSAGE.
    switch (event->response_type & ~0x80) {
    case XCB_MAP_REQUEST: {
        const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
        if (heeds) {
            // Selected before the map, so that the first focus change of the window is not missed.
            const uint32_t focus = XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &focus);
        }
        xcb_map_window(c, window);
        m_x->managed.insert(window);
        break;
    }
    case XCB_CONFIGURE_REQUEST: configureAsAsked(c, reinterpret_cast<const xcb_configure_request_event_t*>(event)); break;
    case XCB_CLIENT_MESSAGE: {
        const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (!heeds || e->type != m_x->activeWindow || !m_x->managed.contains(e->window)) break;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, e->window, XCB_CURRENT_TIME);
        nameActive(e->window);
        ++m_activations;
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (!heeds || !m_x->managed.contains(e->event)) break;
        // A keyboard grab, such as that of an open menu, reports focus changes although the input
        // focus has not moved.
        if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) break;
        // With INFERIOR the keys move between the window and its own child, so it stays active;
        // the other three come from the focus being on the pointer's root or on none.
        if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR || e->detail == XCB_NOTIFY_DETAIL_POINTER ||
            e->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT || e->detail == XCB_NOTIFY_DETAIL_NONE)
            break;
        // Leaving clears the name only if the window still holds it. After a request moved the
        // keys from A to B, B is already named when A's FocusOut arrives, and must stay so.
        if ((event->response_type & ~0x80) == XCB_FOCUS_IN) nameActive(e->event);
        else if (m_x->active == e->event) nameActive(0);
        break;
    }
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
        // Both carry the window at the same place.
        const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        // A destroyed window that was mapped comes here twice; the second erase finds nothing. A
        // window mapped again re-enters through its map request.
        m_x->managed.erase(window);
        if (heeds && m_x->active == window) nameActive(0);
        break;
    }
    default: break;
    }
}

void SlowWindowManager::nameActive(xcb_window_t window) {
    m_x->active = window;
    xcb_change_property(m_x->manager, XCB_PROP_MODE_REPLACE, m_x->root, m_x->activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
}

unsigned long SlowWindowManager::otherProgramsWindow(int x, int y) {
    // One window per object: later calls return it and ignore x and y.
    if (m_x->otherWindow) return m_x->otherWindow;
    // It needs a connection other than the manager's, whose own map requests would not be
    // redirected.
    xcb_connection_t* c = connectOrNull();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    // The X server refuses the focus to a window that is not viewable, and the map waits for the
    // manager's thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!isViewable(c, window) && std::chrono::steady_clock::now() < until) poll(nullptr, 0, 5); // mapped by the manager
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    roundTrip(c);
    m_x->other = c;
    m_x->otherWindow = window;
    return window;
}

unsigned long SlowWindowManager::inputFocus() {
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

void SlowWindowManager::setInputFocus(unsigned long window) {
    xcb_connection_t* c = connectOrNull();
    if (!c) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window), XCB_CURRENT_TIME);
    roundTrip(c);
    xcb_disconnect(c);
}
