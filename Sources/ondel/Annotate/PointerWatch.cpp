#include "ondel/Annotate/PointerWatch.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace ondel {

namespace {

// Motion comes at the device's rate; the trail keeps a place per 8 ms, and the last place of a move.
constexpr qint64 sampleEveryMs = 8;
// While the pointer moves, the server's record is read this often (it holds the last few hundred motions).
constexpr int settleMs = 16;
// The pointer is also looked at this often: the newest motion's end place is known once it has stopped, and a
// server without a motion record still gives the place now.
constexpr int lookEveryMs = 50;
// Far more raw motion than the server's record holds.
constexpr size_t motionTimesKept = 4096;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A server time, from a property change on a window of the connection's own (the event carries the time).
std::optional<quint32> serverTimeNow(xcb_connection_t* c, xcb_window_t root) {
    const xcb_window_t window = xcb_generate_id(c);
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    std::optional<quint32> time;
    while (!time) {
        Reply<xcb_generic_event_t> event(xcb_wait_for_event(c), &std::free);
        if (!event) break;
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
    xcb_destroy_window(c, window);
    return time;
}

} // namespace

std::expected<std::unique_ptr<PointerWatch>, QString> PointerWatch::start(const QByteArray& display,
                                                                         std::shared_ptr<ServerClock> clock) {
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

    const auto started = serverTimeNow(c, watch->m_root);
    if (!started) return std::unexpected(QStringLiteral("There is no X display to capture."));
    const qint64 startStamp = watch->m_clock->heard(*started);
    watch->m_since = *started;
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
    if (Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, watch->m_root), nullptr), &std::free);
        pointer && pointer->same_screen)
        watch->m_trail.append({startStamp, QPointF(pointer->root_x, pointer->root_y)});
    watch->m_thread = std::thread([w = watch.get()] { w->run(); });
    return watch;
}

PointerWatch::~PointerWatch() {
    stop();
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
    if (m_connection) xcb_disconnect(m_connection);
}

void PointerWatch::stop() {
    if (!m_thread.joinable()) return;
    const char byte = 0;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &byte, 1);
    m_thread.join();
}

QList<PointerWatch::Sample> PointerWatch::trail() const {
    std::lock_guard lock(m_lock);
    QList<Sample> out;
    out.reserve(m_trail.size());
    for (const Sample& s : m_trail) out.append({m_clock->timeline(s.ms), s.at});
    return out;
}

QList<PointerWatch::Sample> PointerWatch::clicks() const {
    std::lock_guard lock(m_lock);
    QList<Sample> out;
    for (const qint64 stamp : m_clicks) out.append({m_clock->timeline(stamp), placeAt(stamp)});
    return out;
}

QPointF PointerWatch::placeAt(qint64 stamp) const {
    const auto after = std::upper_bound(m_trail.cbegin(), m_trail.cend(), stamp, [](qint64 t, const Sample& s) { return t < s.ms; });
    if (after == m_trail.cbegin()) return m_trail.isEmpty() ? QPointF() : m_trail.constFirst().at;
    return std::prev(after)->at;
}

void PointerWatch::add(qint64 stamp, QPointF at) {
    const auto after = std::upper_bound(m_trail.begin(), m_trail.end(), stamp, [](qint64 t, const Sample& s) { return t < s.ms; });
    if (after == m_trail.end()) {
        if (!m_trail.isEmpty() && m_trail.constLast().at == at) return;
        // Within a few milliseconds of the one before it, the newest place takes the last one's turn.
        const qsizetype n = m_trail.size();
        if (n >= 2 && stamp - m_trail[n - 2].ms < sampleEveryMs) m_trail.last() = {stamp, at};
        else m_trail.append({stamp, at});
        return;
    }
    m_trail.insert(after, {stamp, at});
}

void PointerWatch::catchUp() {
    xcb_connection_t* c = m_connection;
    // The place now is asked before the record: when the record then holds no new motion, it is where the newest
    // motion ended.
    const auto placeCookie = xcb_query_pointer(c, m_root);
    const auto recordCookie = xcb_get_motion_events(c, m_root, m_since, XCB_CURRENT_TIME);
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, placeCookie, nullptr), &std::free);
    Reply<xcb_get_motion_events_reply_t> record(xcb_get_motion_events_reply(c, recordCookie, nullptr), &std::free);
    // The raw motion up to the record came before its answer.
    takeEvents();
    if (!pointer || !record) return;

    // The record keeps, under each motion's time, the place the pointer moved from. Button presses leave entries
    // too, with places that are not the pointer's: only entries at the time of a raw motion count (a warp, which
    // sends none, is seen by the look at the place now).
    QList<std::pair<qint64, QPointF>> motions;
    const xcb_timecoord_t* entries = xcb_get_motion_events_events(record.get());
    for (int i = 0; i < xcb_get_motion_events_events_length(record.get()); ++i) {
        const quint32 time = entries[i].time;
        m_since = time + 1;
        while (!m_motionTimes.empty() && qint32(m_motionTimes.front() - time) < 0) m_motionTimes.pop_front();
        if (m_motionTimes.empty() || m_motionTimes.front() != time) continue;
        motions.append({m_clock->heard(time), QPointF(entries[i].x, entries[i].y)});
    }
    while (!m_motionTimes.empty() && qint32(m_motionTimes.front() - m_since) < 0) m_motionTimes.pop_front();
    // A server that keeps no record finds none of them.
    while (m_motionTimes.size() > motionTimesKept) m_motionTimes.pop_front();
    const QPointF now(pointer->root_x, pointer->root_y);
    // Without a record (or for a place it missed) the place now counts from the newest raw motion.
    const qint64 fallback = m_rawMotion ? *m_rawMotion : m_clock->stampNow();
    m_rawMotion.reset();

    std::lock_guard lock(m_lock);
    for (const auto& [stamp, from] : motions) {
        if (m_leftFrom) add(*m_leftFrom, from);
        m_leftFrom = stamp;
    }
    if (!motions.isEmpty() || !pointer->same_screen) return;
    add(m_leftFrom.value_or(fallback), now);
    m_leftFrom.reset();
}

void PointerWatch::run() {
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastLook = Steady::now();
    const auto look = [&] {
        m_moved = false;
        catchUp();
        lastLook = Steady::now();
    };
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        takeEvents();
        if (xcb_connection_has_error(m_connection)) return;
        if (m_moved && Steady::now() - lastLook >= std::chrono::milliseconds(settleMs)) look();
        const int ready = ::poll(fds, 2, m_moved ? settleMs : lookEveryMs);
        if (ready > 0 && (fds[1].revents & POLLIN)) break;
        if (ready == 0) look();
    }
    // The last look: until the newest motion's end place is known (a pointer still moving gets a few tries).
    takeEvents();
    for (int i = 0; i < 3; ++i) {
        catchUp();
        std::lock_guard lock(m_lock);
        if (!m_leftFrom) break;
    }
}

void PointerWatch::takeEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_opcode) {
            const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
            if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                // Buttons 4 to 7 are the wheel.
                if (raw->detail >= 1 && raw->detail <= 3) {
                    const qint64 stamp = m_clock->heard(raw->time);
                    std::lock_guard lock(m_lock);
                    m_clicks.append(stamp);
                }
            } else if (generic->event_type == XCB_INPUT_RAW_MOTION) {
                m_rawMotion = m_clock->heard(raw->time);
                m_motionTimes.push_back(raw->time);
                m_moved = true;
            }
        }
        std::free(event);
    }
}

} // namespace ondel
