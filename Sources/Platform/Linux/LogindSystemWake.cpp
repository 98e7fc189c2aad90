#include "Platform/Linux/LogindSystemWake.h"

#include <QDBusConnection>
#include <QDBusError>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
const QString signal = QStringLiteral("PrepareForSleep");
} // namespace

Result<std::unique_ptr<SystemWakeSubscription>, PlatformError> LogindSystemWake::observeDidWake(Handler handler) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return failure(PlatformError::notAvailable(QStringLiteral("Wake notification"), QStringLiteral("No system bus.")));
    auto receiver = std::make_unique<LogindWakeReceiver>(std::move(handler));
    if (!bus.connect(service, path, interface, signal, receiver.get(), SLOT(prepareForSleep(bool))))
        return failure(PlatformError::failed(QStringLiteral("Wake notification"), bus.lastError().message()));
    return std::unique_ptr<SystemWakeSubscription>(std::move(receiver));
}

LogindWakeReceiver::~LogindWakeReceiver() {
    QDBusConnection::systemBus().disconnect(service, path, interface, signal, this, SLOT(prepareForSleep(bool)));
}

void LogindWakeReceiver::prepareForSleep(bool sleeping) {
    if (!sleeping && m_handler) m_handler();
}
