/*
 * Answers questions about the active window from X properties and selection owners, and announces
 * activations to observers. Each public call first goes through connect(), which opens the query
 * connection and fills the shared atoms that the private helpers rely on. Most answers then start
 * at activeWindowId() and read further properties of that window through property(). Activation
 * takes a second path: a socket notifier on the event connection runs readEvents(), which asks the
 * query connection for the new front application and passes it to the observers.
 */
#include "Platform/X11/X11ActiveWindowInfo.h"

#include "Platform/X11/X11ClientPid.h"
#include "Platform/X11/X11InputFocus.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>

namespace {

const QString feature = QStringLiteral("Reading the active window");

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create a missing atom, so a name no program has used yet still gets
    // a valid atom that matches later. NONE is left for a failed request.
    XcbPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

X11ActiveWindowInfo::X11ActiveWindowInfo() = default;
// Defined here, where QSocketNotifier is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
X11ActiveWindowInfo::~X11ActiveWindowInfo() = default;

bool X11ActiveWindowInfo::connect() {
    // The lock covers the atoms too: a second thread arriving during the first connect waits until
    // all of them are filled. After a failed open nothing is kept, so the next call tries again.
    QMutexLocker lock(&m_mutex);
    if (m_queries.isOpen()) return true;
    if (!m_queries.open()) return false;
    xcb_connection_t* c = m_queries.get();
    m_atoms.activeWindow = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_atoms.wmPid = internAtom(c, "_NET_WM_PID");
    m_atoms.wmName = internAtom(c, "_NET_WM_NAME");
    m_atoms.utf8String = internAtom(c, "UTF8_STRING");
    m_atoms.windowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
    m_atoms.typeNormal = internAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    m_atoms.typeDialog = internAtom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    m_atoms.clipboard = internAtom(c, "CLIPBOARD");
    m_atoms.clientList = internAtom(c, "_NET_CLIENT_LIST");
    m_atoms.gtkApplicationId = internAtom(c, "_GTK_APPLICATION_ID");
    return true;
}

Result<std::optional<FrontmostApplication>, PlatformError> X11ActiveWindowInfo::frontmostApplication() {
    if (!connect()) return failure(PlatformError::notAvailable(feature, m_queries.failure()));
    return applicationOf(activeWindowId());
}

Result<void, PlatformError> X11ActiveWindowInfo::observeActivation(QObject* context, ActivationHandler handler) {
    // The query connection is needed here as well, since readEvents() compares against its atoms
    // and reads the front application through it. Atoms belong to the server, so those interned on
    // one connection are valid on the other.
    if (!connect()) return failure(PlatformError::notAvailable(feature, m_queries.failure()));
    if (!m_events.open()) return failure(PlatformError::notAvailable(feature, m_events.failure()));
    m_observers.append({context, std::move(handler)});
    // The first observer sets up the root window watch and the notifier; later ones only join the
    // list.
    if (!m_notifier) {
        // Checked, so the selection is in force on return: a window activated after this call is announced.
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(
            m_events.get(), xcb_change_window_attributes_checked(m_events.get(), m_events.root(), XCB_CW_EVENT_MASK, &mask)));
        if (error) {
            // Takes back the entry appended above, so a caller told of the failure is not called
            // later.
            m_observers.removeLast();
            return failure(PlatformError::notAvailable(feature, QStringLiteral("cannot watch the root window")));
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_events.fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    return {};
}

// The X server answers property reads itself, so no application can stall them: no time-out is needed.
std::optional<QString> X11ActiveWindowInfo::focusedWindowTitle(qint64 pid, int) {
    if (!connect()) return std::nullopt;
    const xcb_window_t window = activeWindowId();
    // An unknown process gives an empty optional, which equals no pid, so such a window yields no
    // title.
    if (!window || windowPid(window) != pid) return std::nullopt;
    return windowTitle(window);
}

Result<std::optional<ActiveWindow>, PlatformError> X11ActiveWindowInfo::activeWindow() {
    if (!connect()) return failure(PlatformError::notAvailable(feature, m_queries.failure()));
    const xcb_window_t window = activeWindowId();
    if (!window) return std::optional<ActiveWindow>();
    ActiveWindow active{window, {}, {}, {}};
    // WM_CLASS: the instance and the class name, each ending in a zero byte.
    if (auto reply = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256); reply && reply->format == 8) {
        const QByteArray raw(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty tail. value() gives an empty
        // array for a part that is absent, so a malformed property leaves empty names.
        const QList<QByteArray> parts = raw.split('\0');
        active.classInstance = QString::fromLatin1(parts.value(0));
        active.className = QString::fromLatin1(parts.value(1));
    }
    if (auto reply = property(window, m_atoms.gtkApplicationId, m_atoms.utf8String, 256);
        reply && reply->format == 8 && reply->type == m_atoms.utf8String)
        active.applicationId = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                                 xcb_get_property_value_length(reply.get()));
    return std::optional<ActiveWindow>(active);
}

// Whether the window manager calls the window active and the X server really sends the keys to it (or to a
// window inside it): the manager's property can still name a window the focus has just left, or already name one
// the focus has not reached, and keys posted then go elsewhere.
bool X11ActiveWindowInfo::hasKeyboard(xcb_window_t window) {
    if (activeWindowId() != window) return false;
    // A focus that cannot be determined counts as not having the keyboard.
    return X11InputFocus::isIn(m_queries.get(), m_queries.root(), window).value_or(false);
}

std::optional<qint64> X11ActiveWindowInfo::windowProcess(quint64 windowId) {
    if (!connect() || !windowId) return std::nullopt;
    return windowPid(xcb_window_t(windowId));
}

// A pager's activation request (source 2), then the wait until the window has the keyboard.
Result<bool, PlatformError> X11ActiveWindowInfo::activateWindow(quint64 windowId, int timeoutMs) {
    if (!connect()) return failure(PlatformError::notAvailable(feature, m_queries.failure()));
    const xcb_window_t window = xcb_window_t(windowId);
    if (hasKeyboard(window)) return true;
    xcb_connection_t* c = m_queries.get();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_atoms.activeWindow;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The event goes to the root window with the substructure masks because that is where the
    // window manager listens for such requests; the target window itself is not sent anything.
    xcb_send_event(c, 0, m_queries.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    QDeadlineTimer deadline(timeoutMs);
    // Blocks the calling thread, asking again every 5 ms. The focus is tested before the deadline,
    // so a time-out of 0 still gets one look after the request. Running out of time is the value
    // false, not a failure.
    while (!hasKeyboard(window)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

// Windows of one X client share the bits above the server's resource-id mask.
bool X11ActiveWindowInfo::ownsPrimarySelection(quint64 windowId) {
    if (!connect() || !windowId) return false;
    xcb_connection_t* c = m_queries.get();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return false;
    const quint32 mask = xcb_get_setup(c)->resource_id_mask;
    // With a mask of 0x001fffff, owner 0x03a00001 and window 0x03a0000c both reduce to 0x03a00000
    // and so belong to one client, while 0x03c00007 reduces to 0x03c00000 and does not.
    return (owner->owner & ~mask) == (quint32(windowId) & ~mask);
}

// The owner is often a hidden window of the program; its client windows share its client bits.
std::optional<quint64> X11ActiveWindowInfo::clipboardOwnerWindow() {
    if (!connect() || !m_atoms.clipboard) return std::nullopt;
    xcb_connection_t* c = m_queries.get();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_atoms.clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    const quint32 mask = xcb_get_setup(c)->resource_id_mask;
    auto clients = property(m_queries.root(), m_atoms.clientList, XCB_ATOM_WINDOW, 4096);
    if (!clients || clients->format != 32) return std::nullopt;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
    // The length is in bytes and each window id takes four, so 12 bytes are three windows. The
    // first match in list order wins when the client has several windows.
    const int count = xcb_get_property_value_length(clients.get()) / 4;
    for (int i = 0; i < count; ++i)
        if ((windows[i] & ~mask) == (owner->owner & ~mask)) return quint64(windows[i]);
    return std::nullopt;
}

// Reads from the start of the property without deleting it. The limit counts 4-byte units, so 256
// allows 1024 bytes and anything longer is cut off. The error is discarded: a window destroyed in
// the meantime gives a null reply, which callers must check, along with the format, before
// touching the value. Needs a successful connect() first.
XcbPtr<xcb_get_property_reply_t> X11ActiveWindowInfo::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                                               quint32 longs) {
    xcb_connection_t* c = m_queries.get();
    return XcbPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
}

xcb_window_t X11ActiveWindowInfo::activeWindowId() {
    auto reply = property(m_queries.root(), m_atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    // A missing property has format 0 and no bytes, so both checks are needed before the value is
    // read as a window id.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_WINDOW_NONE;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Empty both when no window is active and when the window's process cannot be found.
std::optional<FrontmostApplication> X11ActiveWindowInfo::applicationOf(xcb_window_t window) {
    if (!window) return std::nullopt;
    const auto pid = windowPid(window);
    if (!pid) return std::nullopt;
    return FrontmostApplication{*pid, isRegularWindow(window)};
}

std::optional<qint64> X11ActiveWindowInfo::windowPid(xcb_window_t window) {
    auto reply = property(window, m_atoms.wmPid, XCB_ATOM_CARDINAL, 1);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        return qint64(*static_cast<quint32*>(xcb_get_property_value(reply.get())));
    if (const auto owner = X11ClientPid::ofOwner(m_queries.get(), window)) return qint64(*owner);
    return std::nullopt;
}

bool X11ActiveWindowInfo::isRegularWindow(xcb_window_t window) {
    auto reply = property(window, m_atoms.windowType, XCB_ATOM_ATOM, 32);
    if (!reply || reply->format != 32) return true; // no type: a normal window
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    if (count == 0) return true;
    const auto* types = static_cast<xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // One match among the listed types is enough: a window listing utility and normal is regular,
    // one listing only dock is not.
    return std::any_of(types, types + count,
                       [this](xcb_atom_t t) { return t == m_atoms.typeNormal || t == m_atoms.typeDialog; });
}

std::optional<QString> X11ActiveWindowInfo::windowTitle(xcb_window_t window) {
    // On a type mismatch the server returns the real type with no data, so the type check keeps
    // that apart from a title that is truly empty. An empty UTF-8 title is returned as it is; the
    // older Latin-1 property is read only when this one is missing or of another type.
    if (auto reply = property(window, m_atoms.wmName, m_atoms.utf8String, 4096);
        reply && reply->format == 8 && reply->type == m_atoms.utf8String)
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    if (auto reply = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 4096);
        reply && reply->format == 8 && reply->type == XCB_ATOM_STRING)
        return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
    return std::nullopt;
}

void X11ActiveWindowInfo::readEvents() {
    bool activated = false;
    // Drains the queue completely: xcb may take several events off the socket in one read, and the
    // notifier would not fire again for those left in its queue. Several changes in one batch lead
    // to a single round of handler calls with the latest state.
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_events.get())}) {
        // Masks out the top bit, which marks events sent by another client, leaving the event
        // code.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notify->window == m_events.root() && notify->atom == m_atoms.activeWindow) activated = true;
    }
    if (m_events.hasError()) {
        // A broken connection would keep the socket readable and fire the notifier endlessly, so
        // it goes. Deletion is deferred because this code runs inside that notifier's own signal.
        m_notifier.release()->deleteLater();
        return;
    }
    if (!activated) return;
    m_observers.removeIf([](const Observer& o) { return o.context.isNull(); });
    const std::optional<FrontmostApplication> front = applicationOf(activeWindowId());
    // Iterates over a copy, since a handler may register another observer and change the list. The
    // context is tested again before each call because an earlier handler may have deleted it.
    const QList<Observer> observers = m_observers;
    for (const Observer& o : observers)
        if (o.context) o.handler(front);
}
