#include "Platform/X11/X11WorkspaceEvents.h"

#include "Platform/X11/X11WindowControl.h"

#include <QSocketNotifier>

namespace {
const QString feature = QStringLiteral("Watching applications");
}

X11WorkspaceEvents::X11WorkspaceEvents(Lookups lookups) : m_lookups(std::move(lookups)) {}
X11WorkspaceEvents::~X11WorkspaceEvents() = default;

Result<void, PlatformError> X11WorkspaceEvents::observe(QObject* context, Handlers handlers) {
    if (!m_queries.open()) return failure(PlatformError::notAvailable(feature, m_queries.connectionFailure()));
    if (!m_events.open()) return failure(PlatformError::notAvailable(feature, m_events.connectionFailure()));
    if (!m_gtkApplicationId) {
        xcb_connection_t* c = m_queries.connection();
        const char name[] = "_GTK_APPLICATION_ID";
        if (XcbPtr<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr)})
            m_gtkApplicationId = atom->atom;
    }
    m_observers.append({context, std::move(handlers)});
    if (m_notifier) return {};
    // Checked, so the watch is in force before the windows and the active one are read below: what changes after
    // that read is announced.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        m_events.connection(),
        xcb_change_window_attributes_checked(m_events.connection(), m_events.root(), XCB_CW_EVENT_MASK, &mask)));
    if (error) {
        m_observers.removeLast();
        return failure(PlatformError::notAvailable(feature, QStringLiteral("cannot watch the root window")));
    }
    for (xcb_window_t w : m_queries.clientList(false)) {
        m_knownWindows.insert(w);
        if (const auto pid = m_queries.pid(w)) m_knownPids.insert(*pid);
    }
    m_active = applicationOf(m_queries.activeWindow());
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_events.connection()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return {};
}

void X11WorkspaceEvents::stopObserving(QObject* context) {
    m_observers.removeIf([context](const Observer& o) { return o.context.isNull() || o.context == context; });
}

std::optional<RunningApplication> X11WorkspaceEvents::applicationOf(xcb_window_t window) {
    if (!window) return std::nullopt;
    const auto pid = m_queries.pid(window);
    const ClientWindow client = clientWindow(window);
    const std::optional<QString> desktopId = m_lookups.applicationId ? m_lookups.applicationId(client) : std::nullopt;
    // Without a known process (a client on another machine) the window's class still names its desktop entry.
    if (!pid && !desktopId) return std::nullopt;
    RunningApplication app{pid.value_or(0), desktopId, pid ? X11WindowControl::processName(*pid) : client.wmClass,
                           m_queries.isRegular(window)};
    if (pid && m_lookups.executablePath) app.executablePath = m_lookups.executablePath(*pid);
    return app;
}

// Processes tell applications apart; without one the desktop entry does.
bool X11WorkspaceEvents::sameApplication(const RunningApplication& a, const RunningApplication& b) {
    return a.pid == b.pid && (a.pid != 0 || a.bundleId == b.bundleId);
}

// The names that tie a window to its desktop entry: WM_CLASS (instance, class) and _GTK_APPLICATION_ID.
ClientWindow X11WorkspaceEvents::clientWindow(xcb_window_t window) {
    xcb_connection_t* c = m_queries.connection();
    const auto wmClass = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    const auto gtkId = xcb_get_property(c, 0, window, m_gtkApplicationId, m_queries.atoms().utf8String, 0, 256);
    ClientWindow w;
    w.window = window;
    if (XcbPtr<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, wmClass, nullptr)}; reply && reply->format == 8) {
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
        const QList<QByteArray> parts = bytes.split('\0');
        w.wmInstance = QString::fromLocal8Bit(parts.value(0));
        w.wmClass = QString::fromLocal8Bit(parts.value(1));
    }
    if (XcbPtr<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, gtkId, nullptr)}; reply && reply->format == 8)
        w.applicationId = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                            xcb_get_property_value_length(reply.get()));
    return w;
}

template <class F> void X11WorkspaceEvents::notify(F call) {
    m_observers.removeIf([](const Observer& o) { return o.context.isNull(); });
    const QList<Observer> observers = m_observers;
    for (const Observer& o : observers)
        if (o.context) call(o.handlers);
}

void X11WorkspaceEvents::readEvents() {
    xcb_connection_t* c = m_events.connection();
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notify->window != m_events.root()) continue;
        if (notify->atom == m_events.atoms().clientList) clientListChanged();
        else if (notify->atom == m_events.atoms().activeWindow) activeWindowChanged();
    }
    if (xcb_connection_has_error(c)) m_notifier.release()->deleteLater();
}

void X11WorkspaceEvents::clientListChanged() {
    const QList<xcb_window_t> windows = m_queries.clientList(false);
    for (xcb_window_t w : windows) {
        if (m_knownWindows.contains(w)) continue;
        m_knownWindows.insert(w);
        const auto app = applicationOf(w);
        if (!app || app->pid == 0 || m_knownPids.contains(app->pid)) continue;
        m_knownPids.insert(app->pid);
        notify([&](const Handlers& h) { if (h.didLaunch) h.didLaunch(*app); });
    }
    m_knownWindows.intersect(QSet<xcb_window_t>(windows.begin(), windows.end()));
}

void X11WorkspaceEvents::activeWindowChanged() {
    const std::optional<RunningApplication> now = applicationOf(m_queries.activeWindow());
    if (!now) return; // focus on the desktop or a window without a process: the application before stays
    if (m_active && sameApplication(*m_active, *now)) return;
    const std::optional<RunningApplication> before = std::exchange(m_active, now);
    if (before) notify([&](const Handlers& h) { if (h.didDeactivate) h.didDeactivate(*before); });
    notify([&](const Handlers& h) { if (h.didActivate) h.didActivate(*now); });
}
