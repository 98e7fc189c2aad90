#include "Platform/Linux/XcbSelectionReader.h"

#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <memory>

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The next event `accept` takes, others dropped; none when the time runs out or the connection breaks.
template <class Accept> Event waitFor(xcb_connection_t* c, int timeoutMs, Accept accept) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            Event event(e, &std::free);
            if (accept(event.get())) return event;
        }
        if (xcb_connection_has_error(c)) return {nullptr, &std::free};
        const qint64 left = deadline.remainingTime();
        if (left == 0) return {nullptr, &std::free};
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

// The whole property, read in pieces, then deleted (which asks an INCR owner for its next chunk).
std::optional<QByteArray> takeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t* type) {
    constexpr uint32_t piece = 1u << 20; // in 32-bit units
    QByteArray bytes;
    uint32_t offset = 0;
    for (;;) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, piece), nullptr);
        if (!reply) return std::nullopt;
        *type = reply->type;
        const int length = xcb_get_property_value_length(reply);
        bytes.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        const bool more = reply->bytes_after > 0;
        std::free(reply);
        if (!more) break;
        offset += uint32_t(length) / 4;
    }
    xcb_delete_property(c, window, property);
    xcb_flush(c);
    return bytes;
}

std::optional<QByteArray> transfer(xcb_connection_t* c, const QString& selectionName, const QString& type, int timeoutMs) {
    const xcb_atom_t selection = internAtom(c, selectionName.toLatin1());
    const xcb_atom_t target = internAtom(c, type.toLatin1());
    const xcb_atom_t property = internAtom(c, "QUORLIN_SELECTION");
    const xcb_atom_t incr = internAtom(c, "INCR");
    if (!selection || !target || !property) return std::nullopt;

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_convert_selection(c, window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    const Event notify = waitFor(c, timeoutMs, [](xcb_generic_event_t* e) {
        return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
    });
    if (!notify || reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) return std::nullopt;

    xcb_atom_t kind = XCB_NONE;
    std::optional<QByteArray> bytes = takeProperty(c, window, property, &kind);
    if (!bytes || kind != incr) return bytes;
    // INCR: each new value of the property is the next chunk; an empty one ends the transfer.
    QByteArray whole;
    for (;;) {
        const Event chunk = waitFor(c, timeoutMs, [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!chunk) return std::nullopt;
        const std::optional<QByteArray> piece = takeProperty(c, window, property, &kind);
        if (!piece) return std::nullopt;
        if (piece->isEmpty()) return whole;
        whole.append(*piece);
    }
}

} // namespace

std::optional<QByteArray> XcbSelectionReader::read(const QByteArray& display, const QString& selection, const QString& type,
                                                   int timeoutMs) {
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    if (!c || xcb_connection_has_error(c)) return std::nullopt;
    return transfer(c, selection, type, timeoutMs);
}
