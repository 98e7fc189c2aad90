#include "Platform/X11/X11DisplayGamma.h"

#include <xcb/randr.h>

namespace {
constexpr quint16 notifyMask = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE;
}

bool X11DisplayGamma::ready() {
    if (m_tried) return m_ready;
    m_tried = true;
    if (!m_connection.open() || !m_connection.queryExtension("RANDR", nullptr, &m_firstEvent)) return false;
    xcb_connection_t* c = m_connection.get();
    XcbPtr<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 2)) return false;
    xcb_randr_select_input(c, m_connection.root(), notifyMask);
    xcb_flush(c);
    m_ready = true;
    return true;
}

void X11DisplayGamma::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
        const quint8 type = event->response_type & 0x7f;
        if (type == m_firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == m_firstEvent + XCB_RANDR_NOTIFY)
            m_changed = true;
        std::free(event);
    }
}

QList<X11DisplayGamma::Crtc> X11DisplayGamma::crtcs() {
    xcb_connection_t* c = m_connection.get();
    XcbPtr<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, m_connection.root()), nullptr));
    if (!resources) return {};
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    QList<Crtc> found;
    for (int i = 0; i < count; ++i) {
        XcbPtr<xcb_randr_get_output_info_reply_t> info(
            xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE) continue;
        Crtc crtc;
        crtc.crtc = info->crtc;
        crtc.output.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                             xcb_randr_get_output_info_name_length(info.get()));
        crtc.output.builtIn = isBuiltInName(crtc.output.name);
        XcbPtr<xcb_randr_get_crtc_gamma_size_reply_t> size(
            xcb_randr_get_crtc_gamma_size_reply(c, xcb_randr_get_crtc_gamma_size(c, info->crtc), nullptr));
        crtc.output.gammaSize = size ? size->size : 0;
        found << crtc;
    }
    return found;
}

QList<DisplayGamma::Output> X11DisplayGamma::outputs() {
    std::lock_guard lock(m_lock);
    if (!ready()) return {};
    drain();
    QList<Output> list;
    for (const Crtc& crtc : crtcs()) list << crtc.output;
    return list;
}

bool X11DisplayGamma::setRamps(const QString& output, const ColourRamp::Ramps& ramps) {
    std::lock_guard lock(m_lock);
    if (!ready()) return false;
    for (const Crtc& crtc : crtcs()) {
        if (crtc.output.name != output) continue;
        if (crtc.output.gammaSize <= 0 || ramps.red.size() != crtc.output.gammaSize) return false;
        xcb_connection_t* c = m_connection.get();
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_randr_set_crtc_gamma_checked(c, crtc.crtc, quint16(crtc.output.gammaSize), ramps.red.constData(),
                                                ramps.green.constData(), ramps.blue.constData())));
        return !error;
    }
    return false;
}

bool X11DisplayGamma::takeScreenChange() {
    std::lock_guard lock(m_lock);
    if (!ready()) return false;
    drain();
    return std::exchange(m_changed, false);
}
