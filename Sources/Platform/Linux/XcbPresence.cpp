/*
 * Reads user idle time and display power state from an X server, and reports screen saver changes
 * as they happen. The idle query keeps one connection under a mutex and reopens it when broken,
 * asking afresh on each read. The blank watch has its own connection, whose socket wakes a Qt
 * notifier that drains the queued events into the callback.
 */
#include "Platform/Linux/XcbPresence.h"
#include "Platform/X11/XcbConnect.h"

#include <QSocketNotifier>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// XCB replies and events are allocated with malloc, so they need free and not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// Returns a connection the caller must disconnect, or null, in which case root is left untouched.
xcb_connection_t* openDisplay(const QString& display, xcb_window_t* root) {
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcbConnect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        // XCB requires this even for a connection that failed, to release its memory.
        xcb_disconnect(connection);
        return nullptr;
    }
    *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return connection;
}

bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

} // namespace

XcbIdleQuery::~XcbIdleQuery() {
    if (m_connection) xcb_disconnect(m_connection);
}

// A failed reopening leaves m_connection null, so the next read tries again.
bool XcbIdleQuery::connect() {
    if (m_connection && !xcb_connection_has_error(m_connection)) return true;
    if (m_connection) xcb_disconnect(m_connection);
    xcb_window_t root = 0;
    m_connection = openDisplay(m_display, &root);
    m_root = root;
    return m_connection != nullptr;
}

XcbIdleQuery::Reading XcbIdleQuery::read() {
    QMutexLocker lock(&m_mutex);
    Reading reading;
    // Without a display, or for a part whose extension is missing, the reading keeps its defaults.
    if (!connect()) return reading;
    if (hasExtension(m_connection, &xcb_screensaver_id)) {
        const Reply<xcb_screensaver_query_info_reply_t> info(
            xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr));
        // Milliseconds to seconds: 1500 becomes 1.5.
        if (info) reading.idleSeconds = info->ms_since_user_input / 1000.0;
    }
    if (hasExtension(m_connection, &xcb_dpms_id)) {
        const Reply<xcb_dpms_info_reply_t> dpms(xcb_dpms_info_reply(m_connection, xcb_dpms_info(m_connection), nullptr));
        // The power level counts only while DPMS is enabled (state); standby, suspend and off are
        // all taken as off.
        reading.displaysOff = dpms && dpms->state && dpms->power_level != XCB_DPMS_DPMS_MODE_ON;
    }
    return reading;
}

XcbBlankWatch::XcbBlankWatch(const QString& display, std::function<void(bool)> blanked) : m_blanked(std::move(blanked)) {
    xcb_window_t root = 0;
    m_connection = openDisplay(display, &root);
    if (!m_connection) return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present) return;
    // The server assigns event numbers per extension, so the base is kept for readEvents() to
    // compare with.
    m_firstEvent = extension->first_event;
    xcb_screensaver_select_input(m_connection, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    // XCB buffers requests; without the flush the selection might never reach the server and no
    // event would come.
    xcb_flush(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &XcbBlankWatch::readEvents);
}

XcbBlankWatch::~XcbBlankWatch() {
    // Deleted before the disconnect, which closes the socket being watched.
    delete m_notifier;
    if (m_connection) xcb_disconnect(m_connection);
}

void XcbBlankWatch::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        // The top bit marks events sent by another client, so with a base of 92 both 92 and 220
        // match.
        if ((event->response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY) continue;
        const auto* notify = reinterpret_cast<xcb_screensaver_notify_event_t*>(event);
        if (!m_blanked) continue;
        // Other states, such as cycle, are passed over.
        if (notify->state == XCB_SCREENSAVER_STATE_ON) m_blanked(true);
        else if (notify->state == XCB_SCREENSAVER_STATE_OFF) m_blanked(false);
    }
    // A server that went away leaves the socket readable for good.
    if (xcb_connection_has_error(m_connection)) m_notifier->setEnabled(false);
}
