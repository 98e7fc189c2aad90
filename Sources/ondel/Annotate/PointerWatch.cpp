#include "ondel/Annotate/PointerWatch.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QString>

#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace ondel {

namespace {

// Raw motion comes at the device's rate; the trail keeps a sample per 8 ms, and the last position of a move.
constexpr qint64 sampleEveryMs = 8;
constexpr int settleMs = 16;
// A warped pointer sends no raw events: the position is also read this often.
constexpr int lookEveryMs = 50;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::expected<std::unique_ptr<PointerWatch>, QString> PointerWatch::start(const QByteArray& display, Clock clock) {
    std::unique_ptr<PointerWatch> watch(new PointerWatch);
    watch->m_clock = std::move(clock);
    watch->m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(watch->m_connection)) return std::unexpected(QStringLiteral("There is no X display to capture."));
    xcb_connection_t* c = watch->m_connection;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) return std::unexpected(QStringLiteral("The X display has no XInput2 extension."));
    watch->m_opcode = xi->major_opcode;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr), &std::free);
    // From 2.1 on, raw events keep coming while a grab is active (the ink keys grab the keyboard).
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)) return std::unexpected(QStringLiteral("The X display has no XInput2 extension."));
    watch->m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_generic_error_t* error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, watch->m_root, 1, &select.head));
    if (error) {
        std::free(error);
        return std::unexpected(QStringLiteral("The pointer's events could not be followed."));
    }
    if (::pipe(watch->m_wake) != 0) return std::unexpected(QStringLiteral("The pointer's events could not be followed."));
    watch->sample(false);
    watch->m_thread = std::thread([w = watch.get()] { w->run(); });
    return watch;
}

PointerWatch::~PointerWatch() {
    if (m_thread.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
    if (m_connection) xcb_disconnect(m_connection);
}

QList<PointerWatch::Sample> PointerWatch::trail() const {
    std::lock_guard lock(m_lock);
    return m_trail;
}

QList<PointerWatch::Sample> PointerWatch::clicks() const {
    std::lock_guard lock(m_lock);
    return m_clicks;
}

void PointerWatch::sample(bool click) {
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr),
                                             &std::free);
    if (!pointer) return;
    const Sample s{m_clock(), QPointF(pointer->root_x, pointer->root_y)};
    std::lock_guard lock(m_lock);
    if (click) m_clicks.append(s);
    if (m_trail.isEmpty() || m_trail.constLast().at != s.at) m_trail.append(s);
    m_lastSampleMs = s.ms;
}

void PointerWatch::run() {
    bool moved = false;
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_opcode) {
                if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    // Buttons 4 to 7 are the wheel.
                    const auto* press = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                    if (press->detail >= 1 && press->detail <= 3) sample(true);
                } else if (generic->event_type == XCB_INPUT_RAW_MOTION) {
                    moved = true;
                    if (m_clock() - m_lastSampleMs >= sampleEveryMs) {
                        sample(false);
                        moved = false;
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection)) return;
        const int ready = ::poll(fds, 2, moved ? settleMs : lookEveryMs);
        if (ready > 0 && (fds[1].revents & POLLIN)) return;
        if (ready == 0) {
            sample(false);
            moved = false;
        }
    }
}

} // namespace ondel
