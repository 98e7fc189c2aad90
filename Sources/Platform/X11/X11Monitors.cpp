#include "Platform/X11/X11Monitors.h"

#include "Platform/X11/XcbConnection.h"

#include <xcb/randr.h>

#include <algorithm>

namespace {

template <class T> XcbPtr<T> own(T* p) { return XcbPtr<T>(p); }

QString atomName(xcb_connection_t* c, xcb_atom_t atom) {
    auto reply = own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// RandR 1.5 monitors: what `xrandr --listmonitors` shows, virtual ones included.
QList<X11Monitor> randrMonitors(xcb_connection_t* c, xcb_window_t root) {
    auto reply = own(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    QList<X11Monitor> out;
    if (!reply) return out;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        if (m->width == 0 || m->height == 0) continue;
        X11Monitor monitor{atomName(c, m->name), QRect(m->x, m->y, m->width, m->height)};
        if (m->primary) out.prepend(monitor);
        else out.append(monitor);
    }
    return out;
}

// Before RandR 1.5: one monitor per CRTC that shows something.
QList<X11Monitor> randrCrtcs(xcb_connection_t* c, xcb_window_t root) {
    auto resources = own(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    QList<X11Monitor> out;
    if (!resources) return out;
    auto primary = own(xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        auto info = own(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!info || info->crtc == XCB_NONE) continue;
        auto crtc = own(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
        if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
        X11Monitor monitor{QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                             xcb_randr_get_output_info_name_length(info.get())),
                           QRect(crtc->x, crtc->y, crtc->width, crtc->height)};
        if (std::any_of(out.cbegin(), out.cend(), [&](const X11Monitor& m) { return m.geometry == monitor.geometry; }))
            continue; // a mirror of one already listed
        if (primary && primary->output == outputs[i]) out.prepend(monitor);
        else out.append(monitor);
    }
    return out;
}

bool randrAtLeast(xcb_connection_t* c, quint32 major, quint32 minor) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present) return false;
    auto version = own(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    return version && (version->major_version > major ||
                       (version->major_version == major && version->minor_version >= minor));
}

QRect rootRect(xcb_connection_t* c, xcb_window_t root) {
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

} // namespace

QList<X11Monitor> x11Monitors(xcb_connection_t* c, xcb_window_t root) {
    QList<X11Monitor> monitors;
    if (randrAtLeast(c, 1, 5)) monitors = randrMonitors(c, root);
    if (monitors.isEmpty() && randrAtLeast(c, 1, 3)) monitors = randrCrtcs(c, root);
    if (monitors.isEmpty())
        if (const QRect r = rootRect(c, root); !r.isEmpty()) monitors.append({QString(), r});
    return monitors;
}
