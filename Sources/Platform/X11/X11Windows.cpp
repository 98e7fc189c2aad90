/*
 * Answers questions about windows and the keyboard focus, asks the window manager to change
 * windows, and reads global mouse presses and grabbed keys. Questions and requests use the queries
 * connection, which connect() opens on first need; presses and the keyboard grab use a second one,
 * read from the event loop through a socket notifier. On the GUI thread a running focus watch
 * answers some questions in place of the server. Requests to the window manager are sent and
 * flushed without waiting for their effect, so success there means only that they went out.
 */
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11ClientPid.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11HeldKey.h"
#include "Platform/X11/X11InputFocus.h"
#include "Platform/X11/X11UserTime.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

const QString panelFeature = QStringLiteral("Window focus");
const QString pressFeature = QStringLiteral("Watching mouse presses");

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create a missing atom, so NONE comes back only when the request
    // itself fails.
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

X11Windows::X11Windows(std::shared_ptr<X11GlobalHotKeys> hotKeys) : m_hotKeys(std::move(hotKeys)) {}
X11Windows::~X11Windows() = default;

bool X11Windows::connect() {
    QMutexLocker lock(&m_mutex);
    // Opening and interning happen under one lock, so a thread that finds the connection open here
    // also finds the atoms filled in. Each atom costs a round trip, which is why they are kept.
    if (m_queries.isOpen()) return true;
    if (!m_queries.open()) return false;
    xcb_connection_t* c = m_queries.get();
    m_atoms.activeWindow = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_atoms.clientList = internAtom(c, "_NET_CLIENT_LIST");
    m_atoms.wmState = internAtom(c, "_NET_WM_STATE");
    m_atoms.above = internAtom(c, "_NET_WM_STATE_ABOVE");
    m_atoms.skipTaskbar = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    m_atoms.skipPager = internAtom(c, "_NET_WM_STATE_SKIP_PAGER");
    m_atoms.sticky = internAtom(c, "_NET_WM_STATE_STICKY");
    m_atoms.wmDesktop = internAtom(c, "_NET_WM_DESKTOP");
    m_atoms.gtkApplicationId = internAtom(c, "_GTK_APPLICATION_ID");
    m_atoms.utf8String = internAtom(c, "UTF8_STRING");
    m_atoms.compositor = internAtom(c, "_NET_WM_CM_S0");
    m_atoms.changeState = internAtom(c, "WM_CHANGE_STATE");
    m_atoms.closeWindow = internAtom(c, "_NET_CLOSE_WINDOW");
    m_atoms.wmPid = internAtom(c, "_NET_WM_PID");
    m_atoms.wmIcon = internAtom(c, "_NET_WM_ICON");
    m_atoms.windowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
    m_atoms.typeNormal = internAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    m_atoms.typeDialog = internAtom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    m_atoms.supported = internAtom(c, "_NET_SUPPORTED");
    m_atoms.userTime = internAtom(c, "_NET_WM_USER_TIME");
    m_atoms.userTimeWindow = internAtom(c, "_NET_WM_USER_TIME_WINDOW");
    return true;
}

XcbPtr<xcb_get_property_reply_t> X11Windows::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 longs) {
    xcb_connection_t* c = m_queries.get();
    // The length counts 32-bit units: 1 reads up to 4 bytes, 256 up to 1024. A missing property
    // still gives a reply, with format 0, and one of another type comes without its value, so
    // callers check format and length before reading.
    return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
}

QString X11Windows::textProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    auto reply = property(window, name, type, 256);
    if (!reply || reply->format != 8) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

void X11Windows::prepareForOpening() {
    // The focus watch and the notifier belong to the GUI thread; from any other thread, or with no
    // application, nothing is prepared.
    if (!qApp || QThread::currentThread() != qApp->thread()) return;
    m_focus.start();
    selectPresses();
}

X11FocusWatch* X11Windows::focusWatch() {
    // Null sends the caller to the server instead, so other threads never read the watch's state.
    return m_focus.isRunning() && qApp && QThread::currentThread() == qApp->thread() ? &m_focus : nullptr;
}

std::optional<quint64> X11Windows::activeWindow() {
    if (X11FocusWatch* watch = focusWatch()) {
        const xcb_window_t window = watch->activeWindow();
        return window ? std::optional<quint64>(window) : std::nullopt;
    }
    if (!connect()) return std::nullopt;
    auto reply = property(m_queries.root(), m_atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    // The value is read as one 32-bit id, so fewer than 4 bytes must not get past here.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    const xcb_window_t window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (!window) return std::nullopt;
    return window;
}

std::optional<QRect> X11Windows::windowFrame(quint64 window) {
    // The watch knows the frame of the active window only; for another one the server is asked.
    if (X11FocusWatch* watch = focusWatch(); watch && window && watch->activeWindow() == window) return watch->activeFrame();
    if (!connect()) return std::nullopt;
    xcb_connection_t* c = m_queries.get();
    // Both asked before either answer is read: one round trip (the palette waits for it as it opens).
    const auto geometryCookie = xcb_get_geometry(c, xcb_window_t(window));
    // The window's own (0, 0) is translated to the root because its geometry is relative to its
    // parent, which is often the window manager's frame and not the root.
    const auto originCookie = xcb_translate_coordinates(c, xcb_window_t(window), m_queries.root(), 0, 0);
    xcb_generic_error_t* geometryError = nullptr;
    xcb_generic_error_t* originError = nullptr;
    XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &geometryError));
    XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, &originError));
    // Errors asked for by pointer belong to the caller; these holders free them on each way out.
    XcbPtr<xcb_generic_error_t> gone[] = {XcbPtr<xcb_generic_error_t>(geometryError), XcbPtr<xcb_generic_error_t>(originError)};
    if (!geometry || !origin) return std::nullopt; // the window is gone
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool X11Windows::windowExists(quint64 window) {
    if (!connect() || !window) return false;
    xcb_connection_t* c = m_queries.get();
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr));
    // A window that exists but is not on view, such as an unmapped one, counts as missing too.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11Windows::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[size_t(i)];
    // Window managers listen on the root for these two masks, which is how a message about another
    // window reaches them. Nothing is flushed here, so several messages can leave together; the
    // caller must flush.
    xcb_send_event(m_queries.get(), 0, m_queries.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11Windows::preparePanel(QWidget* panel) {
    if (!panel || !connect()) return;
    // winId() makes the native window if the widget has none yet.
    const xcb_window_t window = xcb_window_t(panel->winId());
    constexpr quint32 add = 1, pagerSource = 2;
    // On a mapped window the window manager takes state changes only as requests.
    sendRootMessage(window, m_atoms.wmState, {add, m_atoms.above, m_atoms.sticky, pagerSource, 0});
    // One _NET_WM_STATE message has room for two states, so the four take two messages.
    sendRootMessage(window, m_atoms.wmState, {add, m_atoms.skipTaskbar, m_atoms.skipPager, pagerSource, 0});
    // In _NET_WM_DESKTOP all bits set stands for every desktop.
    sendRootMessage(window, m_atoms.wmDesktop, {0xFFFFFFFF, pagerSource, 0, 0, 0});
    xcb_flush(m_queries.get());
}

// On the toolkit's own connection: a window it has just made is known to the server before this query.
std::optional<QPoint> X11Windows::pointerIn(quint64 window) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    XcbPtr<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, xcb_window_t(window)), nullptr));
    if (!reply || !reply->same_screen) return std::nullopt;
    // Measured from the window's corner and not limited to its area: a pointer 10 px to the left
    // of it gives x = -10.
    return QPoint(reply->win_x, reply->win_y);
}

Result<void, PlatformError> X11Windows::activate(quint64 window) {
    if (!connect()) return failure(PlatformError::notAvailable(panelFeature, m_queries.failure()));
    // Source 2 (a pager) asks the window manager to honour the request without its focus-stealing rules; the
    // hot key's time tells stricter managers the request answers the user's own action.
    const quint32 time = X11UserTime::latest().load();
    const quint32 stamp = time ? time : quint32(XCB_CURRENT_TIME);
    sendRootMessage(xcb_window_t(window), m_atoms.activeWindow, {2, stamp, 0, 0, 0});
    // The focus is also set directly, after the request to the window manager. Should the window
    // later stop being viewable, the focus falls back to its parent.
    xcb_set_input_focus(m_queries.get(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(m_queries.get());
    return {};
}

std::optional<quint32> X11Windows::requestTime() {
    // A current hot key brings the server time of its own press, so the clock is asked only when
    // there is none.
    if (m_hotKeys && m_hotKeys->currentKey()) return m_hotKeys->currentKey()->serverTime;
    return m_clock.now();
}

// As the program itself (source indication 1) with the request's time, which a window manager that prevents focus
// stealing (KWin) compares with the active window's last user time; the toolkit's own request carries the time of
// the last event it read, older than a shortcut read on another connection or another start's request. The
// window's user time (kept on the toolkit's user-time window where it has one) says the same to a manager that
// reads it, as when the window is first mapped.
Result<void, PlatformError> X11Windows::activateOwnWindow(QWidget* window, quint32 time) {
    if (!window || !connect()) return failure(PlatformError::notAvailable(panelFeature, m_queries.failure()));
    // Asked on each call, so a window manager replaced meanwhile is judged by its own list.
    if (!managerSupports(m_atoms.activeWindow))
        return failure(PlatformError::notAvailable(panelFeature, QStringLiteral("the window manager takes no activation requests")));
    const auto target = xcb_window_t(window->winId());
    // The window itself holds the user time unless it names another window for it.
    xcb_window_t timeWindow = target;
    if (auto reply = property(target, m_atoms.userTimeWindow, XCB_ATOM_WINDOW, 1);
        reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        timeWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // Written before the activation message on the same connection, so the new time is in place
    // when the window manager reads the request.
    xcb_change_property(m_queries.get(), XCB_PROP_MODE_REPLACE, timeWindow, m_atoms.userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
    const QWidget* current = QApplication::activeWindow();
    // Names the program's other active window as the one that asks; 0 when there is none or it is
    // the target itself.
    const quint32 requester = current && current != window ? quint32(current->winId()) : 0;
    constexpr quint32 applicationSource = 1;
    sendRootMessage(target, m_atoms.activeWindow, {applicationSource, time, requester, 0, 0});
    xcb_flush(m_queries.get());
    return {};
}

bool X11Windows::managerSupports(xcb_atom_t atom) {
    auto reply = property(m_queries.root(), m_atoms.supported, XCB_ATOM_ATOM, 4096);
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes and an atom takes four. At most 4096 atoms are read, so one listed
    // beyond that would count as unsupported.
    const std::span<const xcb_atom_t> list(atoms, size_t(xcb_get_property_value_length(reply.get()) / 4));
    return std::find(list.begin(), list.end(), atom) != list.end();
}

// The server's answer, not the toolkit's active window: the toolkit counts a window active as soon as its own
// activation request comes back to it, before the window manager has moved the focus, and keeps a window it hid a
// moment ago as its focus window.
std::optional<bool> X11Windows::hasKeyboardFocus(quint64 window) {
    // No connection means the answer is unknown, which is kept apart from a plain no.
    if (!connect()) return std::nullopt;
    return X11InputFocus::isIn(m_queries.get(), m_queries.root(), xcb_window_t(window));
}

Result<void, PlatformError> X11Windows::iconify(quint64 window) {
    if (!connect()) return failure(PlatformError::notAvailable(panelFeature, m_queries.failure()));
    constexpr quint32 iconicState = 3;
    sendRootMessage(xcb_window_t(window), m_atoms.changeState, {iconicState, 0, 0, 0, 0});
    xcb_flush(m_queries.get());
    return {};
}

Result<void, PlatformError> X11Windows::close(quint64 window) {
    if (!connect()) return failure(PlatformError::notAvailable(panelFeature, m_queries.failure()));
    // Here the time comes first and the source second, the other way round from _NET_ACTIVE_WINDOW
    // in activate().
    sendRootMessage(xcb_window_t(window), m_atoms.closeWindow, {XCB_CURRENT_TIME, 2, 0, 0, 0});
    xcb_flush(m_queries.get());
    return {};
}

bool X11Windows::hasCompositor() {
    if (X11FocusWatch* watch = focusWatch()) return watch->hasCompositor();
    if (!connect()) return false;
    xcb_connection_t* c = m_queries.get();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_atoms.compositor), nullptr));
    // A running compositor owns this selection, so having no owner means that there is none for
    // screen 0.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QList<ClientWindow> X11Windows::clientWindows() {
    QList<ClientWindow> windows;
    if (!connect()) return windows;
    auto list = property(m_queries.root(), m_atoms.clientList, XCB_ATOM_WINDOW, 4096);
    if (!list || list->format != 32) return windows;
    // Points into the reply, so `list` has to live until the last loop over the ids is done.
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    xcb_connection_t* c = m_queries.get();
    // Every request goes out before the first answer is read: one round trip for the whole list.
    struct Requests {
        xcb_get_property_cookie_t applicationId, wmClass, pid, type, state;
    };
    std::vector<Requests> requests(size_t(std::max(count, 0)));
    // Forty windows make 200 requests, which would cost as many round trips if each answer were
    // awaited in turn.
    for (int i = 0; i < count; ++i) {
        Requests& r = requests[size_t(i)];
        r.applicationId = xcb_get_property(c, 0, ids[i], m_atoms.gtkApplicationId, m_atoms.utf8String, 0, 256);
        r.wmClass = xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        r.pid = xcb_get_property(c, 0, ids[i], m_atoms.wmPid, XCB_ATOM_CARDINAL, 0, 1);
        r.type = xcb_get_property(c, 0, ids[i], m_atoms.windowType, XCB_ATOM_ATOM, 0, 16);
        r.state = xcb_get_property(c, 0, ids[i], m_atoms.wmState, XCB_ATOM_ATOM, 0, 32);
    }
    const auto reply = [c](xcb_get_property_cookie_t cookie) {
        return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
    };
    // The span looks into the reply without owning it, so the loop below keeps `type` and `state`
    // as named variables; passing a temporary reply would leave the span dangling.
    const auto atoms = [](const XcbPtr<xcb_get_property_reply_t>& r) {
        if (!r || r->format != 32) return std::span<const xcb_atom_t>();
        return std::span<const xcb_atom_t>(static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get())),
                                           size_t(xcb_get_property_value_length(r.get()) / 4));
    };
    for (int i = 0; i < count; ++i) {
        const Requests& r = requests[size_t(i)];
        ClientWindow w;
        w.window = ids[i];
        // A window closed since the list was read gives no replies here; it is still listed,
        // without an id, class or process from them.
        if (auto id = reply(r.applicationId); id && id->format == 8)
            w.applicationId = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(id.get())),
                                                xcb_get_property_value_length(id.get()));
        if (auto wmClass = reply(r.wmClass); wmClass && wmClass->format == 8) {
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                   xcb_get_property_value_length(wmClass.get()));
            // WM_CLASS is two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into
            // "xterm", "XTerm" and an empty rest. value() gives an empty name where a part is
            // missing.
            const QList<QByteArray> parts = bytes.split('\0');
            w.wmInstance = QString::fromLocal8Bit(parts.value(0));
            w.wmClass = QString::fromLocal8Bit(parts.value(1));
        }
        if (auto pid = reply(r.pid); pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            w.pid = *static_cast<const quint32*>(xcb_get_property_value(pid.get()));
        // No type at all counts as a normal window (or a dialog, when transient), as the window manager takes it.
        const auto type = reply(r.type);
        const auto types = atoms(type);
        // Types are listed by preference, so the first one decides.
        const bool ordinaryType = types.empty() || types.front() == m_atoms.typeNormal || types.front() == m_atoms.typeDialog;
        const auto state = reply(r.state);
        const auto states = atoms(state);
        // An ordinary window that asks to be kept off the taskbar is not regular either.
        w.isRegular = ordinaryType && std::find(states.begin(), states.end(), m_atoms.skipTaskbar) == states.end();
        windows.append(w);
    }
    // Windows that name no process: their clients', as the X server knows them, in one more round trip.
    QList<xcb_window_t> unnamed;
    for (const ClientWindow& w : std::as_const(windows))
        if (w.pid <= 0) unnamed.append(xcb_window_t(w.window));
    // One entry is expected back for each window passed, in the same order, since the loop below
    // pairs them by position.
    const QList<std::optional<qint32>> owners = X11ClientPid::ofOwners(c, unnamed);
    // j moves on only at windows still without a process, the order in which `unnamed` was filled.
    // With processes 10, 0, 20, 0 the two owners go to the second and the fourth window.
    for (qsizetype i = 0, j = 0; i < windows.size() && j < unnamed.size(); ++i)
        if (windows[i].pid <= 0) windows[i].pid = owners[j++].value_or(0);
    return windows;
}

QImage X11Windows::icon(quint64 window) {
    if (!connect()) return {};
    // Width, height, then width x height ARGB pixels, for each size the window offers; at most 1 MiB read.
    auto reply = property(xcb_window_t(window), m_atoms.wmIcon, XCB_ATOM_CARDINAL, 256 * 1024);
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const size_t length = size_t(xcb_get_property_value_length(reply.get()) / 4);
    // The length doubles as "none chosen yet": a real image starts at least two values before it.
    size_t best = length;
    quint32 bestWidth = 0, bestHeight = 0;
    for (size_t at = 0; at + 2 <= length;) {
        const quint32 width = data[at], height = data[at + 1];
        // Sizes come from another program. The product is taken in 64 bits so that it can't wrap,
        // and the subtraction can't either, as the loop has made sure of the two header values. A
        // bad entry ends the walk, since the next one can't be found, but an image chosen earlier
        // is kept.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || quint64(width) * height > length - at - 2) break;
        // The smallest image of at least 32 px, else the largest.
        const bool better = best == length || (bestWidth < 32 ? width > bestWidth : (width >= 32 && width < bestWidth));
        if (better) {
            best = at;
            bestWidth = width;
            bestHeight = height;
        }
        // A 16 x 16 image at 0 takes 2 + 256 values, so the next one starts at 258.
        at += 2 + size_t(width) * height;
    }
    if (best == length) return {};
    QImage image(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
    for (quint32 y = 0; y < bestHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        // Row y starts y widths after the two header values. The pixels are copied because the
        // reply is freed on return.
        for (quint32 x = 0; x < bestWidth; ++x) line[x] = data[best + 2 + y * bestWidth + x];
    }
    return image;
}

bool X11Windows::openEvents() {
    // The notifier stands for a working connection: readPresses() gives it up when the connection
    // fails, and the next call here opens again.
    if (m_notifier) return true;
    if (!m_presses.open()) return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_presses.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readPresses(); });
    return true;
}

// Sent without waiting: the answer is read when it comes (or at the latest on release), so the panel maps meanwhile.
Result<void, PlatformError> X11Windows::grabKeyboard(KeyHandler onKey) {
    if (!openEvents()) return failure(PlatformError::notAvailable(panelFeature, m_presses.failure()));
    // Only one request can be remembered, and a late refusal of the old one would otherwise drop
    // the new handler.
    takeGrabAnswer(true); // an earlier request's
    xcb_connection_t* c = m_presses.get();
    // With asynchronous modes the grab does not freeze the input devices. Only the sequence number
    // is kept, which is enough to fetch the answer later.
    m_grabRequest = xcb_grab_keyboard(c, 0, m_presses.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC).sequence;
    xcb_flush(c);
    // Counted as held until the answer says otherwise, so keys that come before it is read already
    // reach the handler.
    m_keyboardGrabbed = true;
    m_onKey = std::move(onKey);
    return {};
}

bool X11Windows::holdsKeyboard() {
    // Does not wait, so a true result can also mean that the server has not answered yet.
    takeGrabAnswer(false);
    return m_keyboardGrabbed;
}

void X11Windows::takeGrabAnswer(bool wait) {
    if (!m_grabRequest) return;
    xcb_connection_t* c = m_presses.get();
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (wait) answer = xcb_wait_for_reply(c, *m_grabRequest, &error);
    else if (!xcb_poll_for_reply(c, *m_grabRequest, &answer, &error)) return;
    // An answer can be fetched only once, so the request is forgotten before the result is looked
    // at.
    m_grabRequest.reset();
    XcbPtr<xcb_generic_error_t> failed(error);
    XcbPtr<xcb_grab_keyboard_reply_t> reply(static_cast<xcb_grab_keyboard_reply_t*>(answer));
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) return;
    // Another client holds the keyboard (a global shortcut still held down): the caller asks again.
    m_keyboardGrabbed = false;
    m_onKey = nullptr;
}

void X11Windows::takeKeysTypedDuringShortcuts(KeyHandler onKey) {
    if (m_hotKeys) m_hotKeys->setHeldKeysHandler(std::move(onKey));
}

void X11Windows::releaseKeyboard() {
    // Has to wait: only the answer tells whether there is a grab to give up.
    takeGrabAnswer(true);
    if (!m_keyboardGrabbed) return;
    // Cleared before the last keys are read, so a handler that calls this method again from there
    // returns at once.
    m_keyboardGrabbed = false;
    xcb_connection_t* c = m_presses.get();
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    // A round trip: every key the grab took before the server let go has arrived now and still counts.
    XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Called directly because the round trip has already moved those keys from the socket into
    // xcb's queue, where the notifier would not see them. The handler goes only afterwards, so
    // that it still gets them.
    readPresses();
    m_onKey = nullptr;
}

Result<void, PlatformError> X11Windows::watchPresses(std::function<void(QPoint)> onPress) {
    // Replaces an earlier watcher, and stays set even when the selection below fails.
    m_onPress = std::move(onPress);
    return selectPresses();
}

// The presses connection and its XInput selection, kept once made (presses without a watcher are dropped).
Result<void, PlatformError> X11Windows::selectPresses() {
    if (m_xinputOpcode) return {};
    if (!openEvents()) return failure(PlatformError::notAvailable(pressFeature, m_presses.failure()));
    xcb_connection_t* c = m_presses.get();
    quint8 opcode = 0;
    if (!m_presses.queryExtension("XInputExtension", &opcode))
        return failure(PlatformError::notAvailable(pressFeature, QStringLiteral("no XInput extension")));
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return failure(PlatformError::notAvailable(pressFeature, QStringLiteral("no XInput 2")));
    // The protocol wants the mask bits right behind the header, whose 1 counts the 32-bit words
    // that follow. Passing the header's address therefore passes both.
    struct {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    m_xinputOpcode = opcode;
    // Raw events are delivered on root windows only. The checked request waits for the server, so
    // a refusal is known before this returns.
    if (XcbPtr<xcb_generic_error_t> error{xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_presses.root(), 1, &mask.head))})
        return failure(PlatformError::failed(pressFeature, QStringLiteral("X error %1").arg(error->error_code)));
    return {};
}

void X11Windows::stopWatchingPresses() { m_onPress = nullptr; }

void X11Windows::readPresses() {
    xcb_connection_t* c = m_presses.get();
    // Comes before the events, so that a refused grab has dropped its handler by the time keys are
    // handed out.
    takeGrabAnswer(false);
    bool pressed = false;
    // Reads until the queue is empty: the notifier reports only the socket, and events xcb has
    // already taken in would otherwise wait for the next traffic.
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        // The top bit marks events sent by another client and is no part of the type.
        const quint8 type = event->response_type & 0x7F;
        // A changed map is taken in before the keys that follow it are translated.
        if (type == XCB_MAPPING_NOTIFY) m_presses.refreshKeyboardMapping(event.get());
        if (type == XCB_KEY_PRESS && m_onKey) {
            const KeyHandler onKey = m_onKey; // a toggle key releases the keyboard, which drops it
            onKey(X11HeldKey::of(m_presses, reinterpret_cast<xcb_key_press_event_t*>(event.get())));
        }
        if (type != XCB_GE_GENERIC) continue;
        const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
        // Other extensions use the generic event type as well, so the opcode has to match before
        // the event type means anything.
        if (ge->extension != m_xinputOpcode || ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS) continue;
        const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event.get());
        if (raw->detail >= 1 && raw->detail <= 3) pressed = true; // wheel steps are no presses
    }
    if (m_presses.hasError()) {
        // This usually runs inside the notifier's own signal, where deleting it on the spot would
        // destroy the sender, so it is deleted later from the event loop. Giving it up also stops
        // a dead socket from firing again and again.
        m_notifier.release()->deleteLater();
        return;
    }
    // Presses read in one go make a single call, after the loop.
    if (!pressed || !m_onPress) return;
    // A raw press carries no position on the screen, so the pointer is asked for now; it may have
    // moved a little since the press.
    XcbPtr<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_presses.root()), nullptr));
    if (pointer) m_onPress(QPoint(pointer->root_x, pointer->root_y));
}
