/*
 * Builds the list of windows that can be shown by filtering the window manager's client list, and
 * takes a picture of one by its id. The list is asked over the EWMH connection, while capture()
 * goes through Qt's primary screen and so needs a running QGuiApplication.
 */
#include "Platform/X11/X11WindowCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

Result<QList<ShareableWindow>, PlatformError> X11WindowCapture::shareableWindows() {
    if (!m_ewmh.open()) return failure(PlatformError::notAvailable(QStringLiteral("Window capture")));
    // Interned on the first listing and kept. If the request fails it stays 0, isHidden() answers
    // false and the next listing asks again.
    if (!m_stateHidden) {
        xcb_connection_t* c = m_ewmh.connection();
        XcbPtr<xcb_intern_atom_reply_t> hidden(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 20, "_NET_WM_STATE_HIDDEN"), nullptr));
        m_stateHidden = hidden ? hidden->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // X pixels become Qt's logical units: at a ratio of 2, a 1600 x 900 frame at (200, 100)
    // becomes 800 x 450 at (100, 50).
    const qreal scale = qGuiApp && qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1.0;
    QList<ShareableWindow> windows;
    for (const xcb_window_t window : m_ewmh.clientList(false)) {
        if (!isViewable(window) || isHidden(window)) continue;
        const auto types = m_ewmh.cardinals(window, m_ewmh.atoms().windowType, XCB_ATOM_ATOM, 32);
        if (types && types->contains(m_ewmh.atoms().typeDesktop)) continue;
        const auto frame = m_ewmh.outerFrame(window);
        if (!frame) continue;
        ShareableWindow w;
        w.id = window;
        w.pid = m_ewmh.pid(window).value_or(0);
        w.layer = layer(window);
        w.frame = QRectF(QPointF(frame->topLeft()) / scale, QSizeF(frame->size()) / scale);
        w.title = m_ewmh.title(window).value_or(QString());
        windows.append(w);
    }
    return windows;
}

bool X11WindowCapture::isViewable(xcb_window_t window) {
    xcb_connection_t* c = m_ewmh.connection();
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable means its ancestors are mapped too. A window closed since the list was read gives
    // no reply and is left out.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11WindowCapture::isHidden(xcb_window_t window) {
    if (!m_stateHidden) return false;
    const auto states = m_ewmh.cardinals(window, m_ewmh.atoms().wmState, XCB_ATOM_ATOM, 32);
    return states && states->contains(m_stateHidden);
}

int X11WindowCapture::layer(xcb_window_t window) {
    const auto types = m_ewmh.cardinals(window, m_ewmh.atoms().windowType, XCB_ATOM_ATOM, 32);
    // Only the first type listed decides.
    if (!types || types->isEmpty() || types->first() == m_ewmh.atoms().typeNormal) return 0;
    return 1;
}

std::optional<QImage> X11WindowCapture::capture(quint64 windowId) {
    QScreen* screen = qGuiApp ? qGuiApp->primaryScreen() : nullptr;
    // Id 0 must be refused, as grabWindow(0) would picture the whole screen.
    if (!screen || !windowId) return std::nullopt;
    const QPixmap picture = screen->grabWindow(WId(windowId));
    if (picture.isNull()) return std::nullopt;
    return picture.toImage();
}
