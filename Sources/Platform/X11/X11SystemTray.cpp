#include "Platform/X11/X11SystemTray.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>

namespace {

constexpr int busTimeoutMs = 2000;

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t traySelection(XcbConnection& x) {
    return internAtom(x.get(), "_NET_SYSTEM_TRAY_S" + QByteArray::number(x.screenNumber()));
}

// The watcher's IsStatusNotifierHostRegistered, which the toolkit asks before it takes the bus for its icon. The bus
// starts nothing for it where nothing runs.
QDBusMessage hostRegisteredQuestion() {
    QDBusMessage message = QDBusMessage::createMethodCall(X11SystemTray::watcherService, X11SystemTray::watcherPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message << X11SystemTray::watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    message.setAutoStartService(false);
    return message;
}

bool saysRegistered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

bool X11SystemTray::isAvailable() {
    if (m_queries.open()) {
        xcb_connection_t* c = m_queries.get();
        const auto cookie = xcb_get_selection_owner(c, traySelection(m_queries));
        XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, cookie, nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE) return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && saysRegistered(bus.call(hostRegisteredQuestion(), QDBus::Block, busTimeoutMs));
}

std::unique_ptr<QObject> X11SystemTray::watch(std::function<void()> onAppeared) {
    return std::make_unique<X11SystemTrayWatch>(std::move(onAppeared));
}

X11SystemTrayWatch::X11SystemTrayWatch(std::function<void()> onAppeared) : m_onAppeared(std::move(onAppeared)) {
    watchX();
    watchBus();
}

X11SystemTrayWatch::~X11SystemTrayWatch() {
    QDBusConnection::sessionBus().disconnect(QString(), X11SystemTray::watcherPath, X11SystemTray::watcherService,
                                             QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
}

// A new XEmbed tray tells every client with a MANAGER message to the root window (structure events).
void X11SystemTrayWatch::watchX() {
    if (!m_x.open()) return;
    m_manager = internAtom(m_x.get(), "MANAGER");
    m_selection = traySelection(m_x);
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_x.get());
    m_notifier = std::make_unique<QSocketNotifier>(m_x.fileDescriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11SystemTrayWatch::readX);
}

void X11SystemTrayWatch::readX() {
    bool announced = false;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_x.get())}) {
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == m_manager && message->format == 32 && message->data.data32[1] == m_selection) announced = true;
    }
    if (m_x.hasError()) m_notifier.reset(); // the server went away; nothing more will come
    if (announced && m_onAppeared) m_onAppeared();
}

// A StatusNotifierItem host comes with the watcher's name, or registers with a watcher that ran before it.
void X11SystemTrayWatch::watchBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    m_watcherService = std::make_unique<QDBusServiceWatcher>(X11SystemTray::watcherService, bus,
                                                             QDBusServiceWatcher::WatchForRegistration);
    connect(m_watcherService.get(), &QDBusServiceWatcher::serviceRegistered, this, &X11SystemTrayWatch::askWhetherHostIsRegistered);
    bus.connect(QString(), X11SystemTray::watcherPath, X11SystemTray::watcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
}

void X11SystemTrayWatch::askWhetherHostIsRegistered() {
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostRegisteredQuestion(), busTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (saysRegistered(call->reply()) && m_onAppeared) m_onAppeared();
    });
}

void X11SystemTrayWatch::hostRegistered() {
    if (m_onAppeared) m_onAppeared();
}
