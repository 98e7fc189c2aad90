#include "Platform/X11/X11KeyboardFocus.h"

#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

X11KeyboardFocus* X11KeyboardFocus::shared() {
    static X11KeyboardFocus* instance = nullptr; // lives as long as the application's event filters
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread()) return nullptr;
    if (instance) return instance;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return nullptr;
    instance = new X11KeyboardFocus;
    qGuiApp->installNativeEventFilter(instance);
    // On the toolkit's connection: its own focus requests already sent come before this question.
    if (auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
        if (reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT) instance->m_focused.insert(reply->focus);
        std::free(reply);
    }
    return instance;
}

bool X11KeyboardFocus::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType == "xcb_generic_event_t") take(static_cast<const xcb_generic_event_t*>(message));
    return false;
}

void X11KeyboardFocus::take(const xcb_generic_event_t* event) {
    switch (event->response_type & ~0x80) {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // Grabs and their end move no focus; pointer-root notices are about the window under the pointer.
        if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) return;
        if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            e->detail == XCB_NOTIFY_DETAIL_NONE)
            return;
        if ((event->response_type & ~0x80) == XCB_FOCUS_IN) m_focused.insert(e->event);
        else if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR) m_focused.erase(e->event); // not to a child of its own
        return;
    }
    case XCB_UNMAP_NOTIFY:
        m_focused.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        return;
    case XCB_DESTROY_NOTIFY:
        m_focused.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return;
    default:
        return;
    }
}
