#include "Platform/X11/X11Ewmh.h"

#include "Platform/X11/X11ClientPid.h"

#include <cstring>

namespace {

constexpr quint32 sourcePager = 2;
constexpr quint32 gravityNorthWest = 1;

template <class T> XcbPtr<T> own(T* p) { return XcbPtr<T>(p); }

} // namespace

bool X11Ewmh::open() {
    if (m_connection.isOpen()) return true;
    if (!m_connection.open()) return false;
    Atoms& a = m_atoms;
    a.activeWindow = intern("_NET_ACTIVE_WINDOW");
    a.clientList = intern("_NET_CLIENT_LIST");
    a.clientListStacking = intern("_NET_CLIENT_LIST_STACKING");
    a.wmPid = intern("_NET_WM_PID");
    a.wmName = intern("_NET_WM_NAME");
    a.utf8String = intern("UTF8_STRING");
    a.windowType = intern("_NET_WM_WINDOW_TYPE");
    a.typeNormal = intern("_NET_WM_WINDOW_TYPE_NORMAL");
    a.typeDialog = intern("_NET_WM_WINDOW_TYPE_DIALOG");
    a.typeDock = intern("_NET_WM_WINDOW_TYPE_DOCK");
    a.typeDesktop = intern("_NET_WM_WINDOW_TYPE_DESKTOP");
    a.frameExtents = intern("_NET_FRAME_EXTENTS");
    a.moveResizeWindow = intern("_NET_MOVERESIZE_WINDOW");
    a.wmState = intern("_NET_WM_STATE");
    a.stateMaximizedVert = intern("_NET_WM_STATE_MAXIMIZED_VERT");
    a.stateMaximizedHorz = intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    a.stateFullscreen = intern("_NET_WM_STATE_FULLSCREEN");
    a.strut = intern("_NET_WM_STRUT");
    a.strutPartial = intern("_NET_WM_STRUT_PARTIAL");
    a.workArea = intern("_NET_WORKAREA");
    a.currentDesktop = intern("_NET_CURRENT_DESKTOP");
    a.supported = intern("_NET_SUPPORTED");
    a.supportingWmCheck = intern("_NET_SUPPORTING_WM_CHECK");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection()));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (it.data->root == root()) m_screenNumber = i;
    a.compositingOwner = intern(QStringLiteral("_NET_WM_CM_S%1").arg(m_screenNumber).toLatin1().constData());
    return true;
}

xcb_atom_t X11Ewmh::intern(const char* name) {
    xcb_connection_t* c = connection();
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Result<QList<quint32>, WindowStatus> X11Ewmh::cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                                        quint32 count) {
    xcb_connection_t* c = connection();
    xcb_generic_error_t* error = nullptr;
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, count), &error));
    if (error) {
        std::free(error);
        return failure(WindowStatus::invalidUIElement);
    }
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE) return failure(WindowStatus::noValue);
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + n);
}

xcb_window_t X11Ewmh::activeWindow() {
    const auto value = cardinals(root(), m_atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    return value && !value->isEmpty() ? xcb_window_t(value->first()) : xcb_window_t(XCB_WINDOW_NONE);
}

QList<xcb_window_t> X11Ewmh::clientList(bool stacking) {
    return cardinals(root(), stacking ? m_atoms.clientListStacking : m_atoms.clientList, XCB_ATOM_WINDOW, 4096)
        .value_or(QList<quint32>{});
}

Result<qint32, WindowStatus> X11Ewmh::pid(xcb_window_t window) {
    const auto value = cardinals(window, m_atoms.wmPid, XCB_ATOM_CARDINAL, 1);
    if (value && !value->isEmpty()) return qint32(value->first());
    if (!value && value.error() != WindowStatus::noValue) return failure(value.error());
    if (const auto owner = X11ClientPid::ofOwner(connection(), window)) return *owner;
    return failure(WindowStatus::noValue);
}

Result<QString, WindowStatus> X11Ewmh::title(xcb_window_t window) {
    xcb_connection_t* c = connection();
    xcb_generic_error_t* error = nullptr;
    auto utf8 = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, m_atoms.wmName, m_atoms.utf8String, 0, 4096), &error));
    if (error) {
        std::free(error);
        return failure(WindowStatus::invalidUIElement);
    }
    if (utf8 && utf8->format == 8 && utf8->type == m_atoms.utf8String)
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(utf8.get())),
                                 xcb_get_property_value_length(utf8.get()));
    auto latin = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 4096), nullptr));
    if (latin && latin->format == 8 && latin->type == XCB_ATOM_STRING)
        return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(latin.get())),
                                   xcb_get_property_value_length(latin.get()));
    return failure(WindowStatus::noValue);
}

std::optional<QString> X11Ewmh::windowManagerName() {
    const auto check = cardinals(root(), m_atoms.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (!check || check->isEmpty()) return std::nullopt;
    const auto name = title(check->first());
    if (!name || name->isEmpty()) return std::nullopt;
    return *name;
}

bool X11Ewmh::isRegular(xcb_window_t window) {
    const auto types = cardinals(window, m_atoms.windowType, XCB_ATOM_ATOM, 32);
    if (!types || types->isEmpty()) return true;
    return types->contains(m_atoms.typeNormal) || types->contains(m_atoms.typeDialog);
}

bool X11Ewmh::isDockOrDesktop(xcb_window_t window) {
    const auto types = cardinals(window, m_atoms.windowType, XCB_ATOM_ATOM, 32);
    return types && (types->contains(m_atoms.typeDock) || types->contains(m_atoms.typeDesktop));
}

X11Ewmh::Extents X11Ewmh::frameExtents(xcb_window_t window) {
    const auto value = cardinals(window, m_atoms.frameExtents, XCB_ATOM_CARDINAL, 4);
    if (!value || value->size() < 4) return {};
    return {int(value->at(0)), int(value->at(1)), int(value->at(2)), int(value->at(3))};
}

Result<QRect, WindowStatus> X11Ewmh::outerFrame(xcb_window_t window) {
    xcb_connection_t* c = connection();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto originCookie = xcb_translate_coordinates(c, window, root(), 0, 0);
    xcb_generic_error_t* error = nullptr;
    auto geometry = own(xcb_get_geometry_reply(c, geometryCookie, &error));
    std::free(error);
    error = nullptr;
    auto origin = own(xcb_translate_coordinates_reply(c, originCookie, &error));
    std::free(error);
    if (!geometry || !origin) return failure(WindowStatus::invalidUIElement);
    const Extents e = frameExtents(window);
    return QRect(origin->dst_x - e.left, origin->dst_y - e.top, geometry->width + e.left + e.right,
                 geometry->height + e.top + e.bottom);
}

QSize X11Ewmh::rootSize() {
    auto geometry = own(xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), root()), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QList<X11Ewmh::Strut> X11Ewmh::struts() {
    const QSize rootArea = rootSize();
    QList<Strut> out;
    for (xcb_window_t window : clientList(false)) {
        QList<quint32> v = cardinals(window, m_atoms.strutPartial, XCB_ATOM_CARDINAL, 12).value_or(QList<quint32>{});
        if (v.size() < 12) {
            const QList<quint32> plain = cardinals(window, m_atoms.strut, XCB_ATOM_CARDINAL, 4).value_or(QList<quint32>{});
            if (plain.size() < 4) continue;
            const quint32 w = quint32(rootArea.width() - 1), h = quint32(rootArea.height() - 1);
            v = {plain[0], plain[1], plain[2], plain[3], 0, h, 0, h, 0, w, 0, w};
        }
        const auto band = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); };
        const int W = rootArea.width(), H = rootArea.height();
        if (v[0]) out.append({Strut::Side::left, band(0, int(v[4]), int(v[0]) - 1, int(v[5]))});
        if (v[1]) out.append({Strut::Side::right, band(W - int(v[1]), int(v[6]), W - 1, int(v[7]))});
        if (v[2]) out.append({Strut::Side::top, band(int(v[8]), 0, int(v[9]), int(v[2]) - 1)});
        if (v[3]) out.append({Strut::Side::bottom, band(int(v[10]), H - int(v[3]), int(v[11]), H - 1)});
    }
    return out;
}

std::optional<QRect> X11Ewmh::workArea() {
    const quint32 desktop =
        cardinals(root(), m_atoms.currentDesktop, XCB_ATOM_CARDINAL, 1).value_or(QList<quint32>{0}).value(0);
    const auto areas = cardinals(root(), m_atoms.workArea, XCB_ATOM_CARDINAL, 4 * (desktop + 1));
    if (!areas || areas->size() < qsizetype(4 * (desktop + 1))) return std::nullopt;
    const qsizetype i = 4 * desktop;
    return QRect(int(areas->at(i)), int(areas->at(i + 1)), int(areas->at(i + 2)), int(areas->at(i + 3)));
}

bool X11Ewmh::compositingActive() {
    xcb_connection_t* c = connection();
    auto reply = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_atoms.compositingOwner), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool X11Ewmh::supports(xcb_atom_t atom) {
    return cardinals(root(), m_atoms.supported, XCB_ATOM_ATOM, 1024).value_or(QList<quint32>{}).contains(atom);
}

void X11Ewmh::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<quint32, 5>& data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11Ewmh::leaveMaximizedState(xcb_window_t window) {
    const QList<quint32> state = cardinals(window, m_atoms.wmState, XCB_ATOM_ATOM, 32).value_or(QList<quint32>{});
    constexpr quint32 remove = 0;
    if (state.contains(m_atoms.stateFullscreen))
        sendToRoot(window, m_atoms.wmState, {remove, m_atoms.stateFullscreen, 0, sourcePager, 0});
    if (state.contains(m_atoms.stateMaximizedVert) || state.contains(m_atoms.stateMaximizedHorz))
        sendToRoot(window, m_atoms.wmState,
                   {remove, m_atoms.stateMaximizedVert, m_atoms.stateMaximizedHorz, sourcePager, 0});
}

void X11Ewmh::moveResize(xcb_window_t window, std::optional<QPoint> origin, std::optional<QSize> size) {
    leaveMaximizedState(window);
    if (supports(m_atoms.moveResizeWindow)) {
        quint32 flags = gravityNorthWest | (sourcePager << 12);
        if (origin) flags |= (1 << 8) | (1 << 9);
        if (size) flags |= (1 << 10) | (1 << 11);
        sendToRoot(window, m_atoms.moveResizeWindow,
                   {flags, quint32(origin ? origin->x() : 0), quint32(origin ? origin->y() : 0),
                    quint32(size ? size->width() : 0), quint32(size ? size->height() : 0)});
    } else { // no window manager: the window is its own frame
        quint16 mask = 0;
        QList<quint32> values;
        if (origin) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values << quint32(origin->x()) << quint32(origin->y());
        }
        if (size) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values << quint32(size->width()) << quint32(size->height());
        }
        xcb_configure_window(connection(), window, mask, values.constData());
    }
    xcb_flush(connection());
}
