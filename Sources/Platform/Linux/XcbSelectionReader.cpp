/*
 * Asks the owner of an X selection to convert it to a target, waits for the answer as a property
 * on a window of the reader's own, and turns it into bytes or a list of MIME types. The public
 * calls take the mutex, make sure there is a connection, then run transfer(), which does one whole
 * conversion. types() also leaves the offered targets behind, and a later read of "text/plain"
 * picks its target from them. The private methods take no lock themselves and, apart from
 * connect(), need a working connection.
 */
#include "Platform/Linux/XcbSelectionReader.h"
#include "Platform/X11/XcbConnect.h"

#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

const QByteArray textTargets[] = {"UTF8_STRING", "STRING", "TEXT"};
const QByteArray protocolTargets[] = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR"};
// "text/plain" read from the first of these the owner offers.
const QByteArray textPreference[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};

// The next event `accept` takes, others dropped; none when the time runs out or the connection breaks.
template <class Accept> Event waitFor(xcb_connection_t* c, int timeoutMs, Accept accept) {
    // One deadline for the whole wait, so unrelated events that arrive meanwhile do not extend it.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The queue is emptied before poll(): events xcb has already read off the socket would not
        // make the descriptor readable again.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            Event event(e, &std::free);
            if (accept(event.get())) return event;
        }
        if (xcb_connection_has_error(c)) return {nullptr, &std::free};
        // A negative timeout never expires: the remaining time is then -1, which poll() also takes
        // as no limit.
        const qint64 left = deadline.remainingTime();
        if (left == 0) return {nullptr, &std::free};
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

// The whole property, read in pieces, then deleted (which asks an INCR owner for its next chunk).
std::optional<QByteArray> takeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t* type) {
    // 4 MiB for each request.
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
        // The offset counts 32-bit units and the length bytes: a full piece of 4194304 bytes moves
        // it on by 1048576. Only a full piece has more after it, so the division leaves no
        // remainder.
        offset += uint32_t(length) / 4;
    }
    // Deleted only once every piece is read. The request has no reply to wait for, so without the
    // flush it could stay in xcb's buffer while the owner waits for it.
    xcb_delete_property(c, window, property);
    xcb_flush(c);
    return bytes;
}

} // namespace

XcbSelectionReader::XcbSelectionReader(QByteArray display, QString selection)
    : m_display(std::move(display)), m_selection(std::move(selection)) {}

XcbSelectionReader::~XcbSelectionReader() {
    if (m_connection) xcb_disconnect(m_connection);
}

bool XcbSelectionReader::connect() {
    // An xcb connection that has failed stays failed, so it is replaced, never reused.
    if (m_connection && !xcb_connection_has_error(m_connection)) return true;
    if (m_connection) xcb_disconnect(m_connection);
    // Atom numbers belong to one server run; after a reconnect the same number may stand for
    // another name.
    m_atoms.clear();
    m_names.clear();
    m_connection = xcbConnect(m_display.isEmpty() ? nullptr : m_display.constData(), nullptr);
    // The failed connection stays in m_connection; the next call disconnects it and tries again.
    if (xcb_connection_has_error(m_connection)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // The window is never mapped. It only serves as the requestor whose property receives the
    // data, and its property events announce the INCR chunks.
    m_window = xcb_generate_id(m_connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    return true;
}

// Looks in the cache first, else waits for the server, which creates the atom if it does not
// exist. A failure gives XCB_NONE and is not cached, so the next call asks again.
quint32 XcbSelectionReader::atom(const QByteArray& name) {
    if (const auto it = m_atoms.constFind(name); it != m_atoms.cend()) return *it;
    auto* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    if (atom != XCB_NONE) {
        m_atoms.insert(name, atom);
        m_names.insert(atom, name);
    }
    return atom;
}

std::optional<std::pair<QByteArray, quint32>> XcbSelectionReader::transfer(quint32 target, int timeoutMs) {
    xcb_connection_t* c = m_connection;
    const xcb_atom_t selection = atom(m_selection.toLatin1());
    const xcb_atom_t property = atom("QUORLIN_SELECTION");
    const xcb_atom_t incr = atom("INCR");
    // XCB_NONE is 0, so an atom that could not be had ends the transfer here. Events left over
    // from an earlier transfer are dropped next, before the request goes out, so that they are not
    // taken for its answer.
    if (!selection || !target || !property) return std::nullopt;
    while (xcb_generic_event_t* stale = xcb_poll_for_event(c)) std::free(stale);
    xcb_convert_selection(c, m_window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    // The mask removes the bit that marks events sent by another client, as the owner's answer is:
    // SelectionNotify is 31 and arrives as 159. Comparing the target as well passes over a late
    // answer to a request for another format.
    const Event notify = waitFor(c, timeoutMs, [&](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        return n->requestor == m_window && n->selection == selection && n->target == target;
    });
    // An owner that refuses the target, or a selection without an owner, is answered with no
    // property.
    if (!notify || reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) return std::nullopt;

    xcb_atom_t kind = XCB_NONE;
    // For an INCR transfer this reads only the announcement; deleting it tells the owner to send
    // the first chunk.
    std::optional<QByteArray> bytes = takeProperty(c, m_window, property, &kind);
    if (!bytes) return std::nullopt;
    if (kind != incr) return std::pair{*bytes, quint32(kind)};
    // INCR: each new value of the property is the next chunk; an empty one ends the transfer.
    QByteArray whole;
    for (;;) {
        // takeProperty()'s own deletions raise PropertyNotify too, so only new values count. The
        // timeout starts afresh for each chunk.
        const Event chunk = waitFor(c, timeoutMs, [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == m_window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!chunk) return std::nullopt;
        const std::optional<QByteArray> piece = takeProperty(c, m_window, property, &kind);
        if (!piece) return std::nullopt;
        if (piece->isEmpty()) return std::pair{whole, quint32(kind)};
        whole.append(*piece);
    }
}

std::optional<QStringList> XcbSelectionReader::types(int timeoutMs) {
    const QMutexLocker lock(&m_mutex);
    // Cleared before anything can fail, so that after a failed call readText() falls back to its
    // fixed targets and does not rely on an old list.
    m_offered.clear();
    if (!connect()) return std::nullopt;
    const auto reply = transfer(atom("TARGETS"), timeoutMs);
    if (!reply) return std::nullopt;
    const auto* targets = reinterpret_cast<const xcb_atom_t*>(reply->first.constData());
    const qsizetype count = reply->first.size() / qsizetype(sizeof(xcb_atom_t));
    m_offered = QList<quint32>(targets, targets + count);

    // Names not seen before are asked for all at once: one round trip.
    QList<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    for (const xcb_atom_t a : std::as_const(m_offered))
        if (a != XCB_NONE && !m_names.contains(a)) asked.append({a, xcb_get_atom_name(m_connection, a)});
    // Replies are collected only after all the requests are queued. A target whose name cannot be
    // had stays out of m_names and is skipped below.
    for (const auto& [a, cookie] : asked) {
        auto* name = xcb_get_atom_name_reply(m_connection, cookie, nullptr);
        if (!name) continue;
        // The name in the reply has no terminating zero, so its length is passed along.
        const QByteArray text(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
        m_names.insert(a, text);
        m_atoms.insert(text, a);
    }
    QStringList list;
    // Keeps the owner's order and lists each type once: TARGETS, UTF8_STRING, image/png, STRING
    // becomes "text/plain", "image/png".
    for (const xcb_atom_t a : std::as_const(m_offered)) {
        const QByteArray name = m_names.value(a);
        if (name.isEmpty() || std::find(std::begin(protocolTargets), std::end(protocolTargets), name) != std::end(protocolTargets))
            continue;
        const bool text = std::find(std::begin(textTargets), std::end(textTargets), name) != std::end(textTargets);
        const QString type = text ? QStringLiteral("text/plain") : QString::fromLatin1(name);
        if (!list.contains(type)) list.append(type);
    }
    return list;
}

// Goes through the preferences until one transfer succeeds. A refused or timed-out target leads to
// the next, each with the full timeout, so the whole call can take longer than `timeoutMs`.
std::optional<QByteArray> XcbSelectionReader::readText(int timeoutMs) {
    const xcb_atom_t string = atom("STRING");
    for (const QByteArray& name : textPreference) {
        const xcb_atom_t target = atom(name);
        // Without a list of targets, UTF8_STRING is asked for first, then STRING.
        if (m_offered.isEmpty() ? (name != "UTF8_STRING" && name != "STRING") : !m_offered.contains(target)) continue;
        const auto reply = transfer(target, timeoutMs);
        if (!reply) continue;
        // The type the owner gave decides, not the target asked for: STRING is Latin-1, so the
        // byte E9 becomes C3 A9. Other types are passed on unchanged.
        if (reply->second == string) return QString::fromLatin1(reply->first).toUtf8();
        return reply->first;
    }
    return std::nullopt;
}

std::optional<QByteArray> XcbSelectionReader::read(const QString& type, int timeoutMs) {
    const QMutexLocker lock(&m_mutex);
    if (!connect()) return std::nullopt;
    if (type == QLatin1String("text/plain")) return readText(timeoutMs);
    const auto reply = transfer(atom(type.toLatin1()), timeoutMs);
    if (!reply) return std::nullopt;
    return reply->first;
}

std::optional<QByteArray> XcbSelectionReader::readOnce(const QByteArray& display, const QString& selection,
                                                       const QString& type, int timeoutMs) {
    // A new reader has no list of targets, so "text/plain" is tried as UTF8_STRING, then STRING.
    // The connection closes when the reader goes out of scope.
    XcbSelectionReader reader(display, selection);
    return reader.read(type, timeoutMs);
}
