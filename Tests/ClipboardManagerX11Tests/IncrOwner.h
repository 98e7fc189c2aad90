/*
 * Plays the sending side of an incremental X selection transfer on a thread and connection of its
 * own. A request for the offered format is answered with an INCR announcement, after which each
 * deletion of the property by the requestor draws the next piece, until an empty piece ends the
 * transfer. The creating thread shares only atomic flags and a counter with the serving loop, and
 * should wait for ownership before it starts a read.
 */
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// Owns a selection over a connection of its own and hands one format out in INCR chunks, as GTK programs do
// with large data; any other format is refused. Serves until destroyed (at most 20 s).
class IncrOwner {
public:
    IncrOwner(QByteArray selection, QByteArray target, QByteArray data, int chunk)
        : m_selection(std::move(selection)), m_target(std::move(target)), m_data(std::move(data)), m_chunk(chunk),
          m_thread([this] { serve(); }) {}
    // The loop looks at the flag on each pass and sleeps only 1 ms when idle, so the join is
    // normally short. It must come before the members the thread uses are destroyed.
    ~IncrOwner() {
        m_stop = true;
        m_thread.join();
    }
    // Gives up after 5 s and then returns false, so callers have to check the result.
    bool waitUntilOwning() const {
        const QDeadlineTimer deadline(5000);
        while (!m_owning && !deadline.hasExpired()) std::this_thread::yield();
        return m_owning;
    }
    // Counts non-empty pieces over all transfers, without a reset between them.
    int chunksSent() const { return m_chunks; }

private:
    // Creates the atom if the server lacks it and waits for the reply, which the caller of xcb has
    // to free. Without a reply the result is XCB_NONE.
    static xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
    // Answers a request by repeating its fields. The property says how it went: XCB_NONE refuses,
    // any other value names where the data is.
    static void notify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = request.time;
        n.requestor = request.requestor;
        n.selection = request.selection;
        n.target = request.target;
        n.property = property;
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    }

    void serve() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        // A window is needed to own the selection and receive requests; it is never mapped.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom(c, m_selection), target = atom(c, m_target), incr = atom(c, "INCR");
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        // xcb buffers requests, so the claim has to be flushed before the flag tells the other
        // thread to go on.
        xcb_flush(c);
        m_owning = true;
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        // Together with the requestor and property this is the state of a single transfer; a new
        // accepted request overwrites all three.
        qsizetype sent = -1; // -1: no transfer running
        const QDeadlineTimer deadline(20000);
        while (!m_stop && !deadline.hasExpired()) {
            // Polls instead of blocking, so that the stop flag and the 20 s limit are noticed even
            // when no events come.
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The top bit marks events sent by another client and is masked off to get the plain
            // type.
            const int type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                if (request.target != target) {
                    notify(c, request, XCB_NONE);
                } else {
                    requestor = request.requestor;
                    property = request.property;
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    // Must precede the announcement, or the requestor's first deletion could go
                    // unseen and the transfer would stall.
                    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = uint32_t(m_data.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &size);
                    notify(c, request, property);
                    sent = 0;
                }
            } else if (type == XCB_PROPERTY_NOTIFY && sent >= 0) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                // Our own writes to the property raise events too; only deletions mean that a
                // piece was taken.
                if (p->window == requestor && p->atom == property && p->state == XCB_PROPERTY_DELETE) {
                    // The requestor took the last piece: the next one, or an empty one at the end.
                    const qsizetype n = std::min<qsizetype>(m_chunk, m_data.size() - sent);
                    // With 4 bytes and a chunk of 64, the first deletion sends 4 and sets sent to
                    // 4; the second sends 0 bytes, which signals the end, and sets sent to -1.
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, target, 8, uint32_t(n),
                                        m_data.constData() + sent);
                    if (n > 0) ++m_chunks;
                    sent = n > 0 ? sent + n : -1;
                }
            }
            std::free(e);
            xcb_flush(c);
        }
        // Closing the connection also destroys the window and gives up the selection.
        xcb_disconnect(c);
    }

    QByteArray m_selection, m_target, m_data;
    int m_chunk;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_owning = false;
    std::atomic<int> m_chunks = 0;
    // Declared last because the thread starts while the object is being constructed: the data and
    // flags above must already be initialised when it reads them.
    std::thread m_thread;
};
