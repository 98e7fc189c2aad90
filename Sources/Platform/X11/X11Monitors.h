#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

// The monitors of the display in X pixels, as RandR lays them out (its monitors, else its active CRTCs), the
// primary first; the root window when RandR answers neither. Window frames and panel struts are in the same
// pixels, whatever scale the toolkit draws at.
struct X11Monitor {
    QString name;
    QRect geometry;
    bool operator==(const X11Monitor&) const = default;
};

QList<X11Monitor> x11Monitors(xcb_connection_t* connection, xcb_window_t root);
