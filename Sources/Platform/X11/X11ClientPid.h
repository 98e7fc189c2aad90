#pragma once

#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <optional>

// The process behind a window that does not name it in _NET_WM_PID (Tk and Xt programs such as xcalc and
// xmessage, bare clients): the X server knows the local process at the other end of the window's connection and
// tells it through the X Resource extension. None for clients on other machines and servers without the extension.
namespace X11ClientPid {

// One reply per window, in order; every request goes out before the first answer is read.
QList<std::optional<qint32>> ofOwners(xcb_connection_t* c, const QList<xcb_window_t>& windows);
std::optional<qint32> ofOwner(xcb_connection_t* c, xcb_window_t window);

} // namespace X11ClientPid
