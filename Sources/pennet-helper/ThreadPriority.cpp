#include "pennet-helper/ThreadPriority.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pennet::ThreadPriority {

namespace {

const QString service = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString path = QStringLiteral("/org/freedesktop/RealtimeKit1");

// The service answers at once or not at all; the decoder does not wait long for it.
constexpr int callTimeoutMs = 1000;

bool throughRealtimeKit(pid_t thread, int niceLevel) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusInterface kit(service, path, service, bus);
    kit.setTimeout(callTimeoutMs);
    // The service has a floor of its own; asking below it is refused outright.
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    properties.setTimeout(callTimeoutMs);
    const QDBusReply<QDBusVariant> floor = properties.call(QStringLiteral("Get"), service, QStringLiteral("MinNiceLevel"));
    if (floor.isValid()) niceLevel = std::max(niceLevel, floor.value().variant().toInt());
    const QDBusMessage answer = kit.call(QStringLiteral("MakeThreadHighPriority"), quint64(thread), qint32(niceLevel));
    return answer.type() == QDBusMessage::ReplyMessage;
}

// The nice limit lets an unprivileged thread go down to 20 minus the limit; the capability anywhere.
bool directly(pid_t thread, int niceLevel) {
    // On Linux the nice level of PRIO_PROCESS with a thread's id is that thread's own.
    if (::setpriority(PRIO_PROCESS, id_t(thread), niceLevel) == 0) return true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    const int lowest = 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno != 0 || lowest >= current) return false;
    return ::setpriority(PRIO_PROCESS, id_t(thread), std::max(niceLevel, lowest)) == 0;
}

} // namespace

Raised raise(int niceLevel) {
    const auto thread = pid_t(::syscall(SYS_gettid));
    if (directly(thread, niceLevel)) return Raised::directly;
    if (throughRealtimeKit(thread, niceLevel)) return Raised::throughRealtimeKit;
    return Raised::no;
}

} // namespace pennet::ThreadPriority
