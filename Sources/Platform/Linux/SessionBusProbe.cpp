#include "Platform/Linux/SessionBusProbe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <dbus/dbus.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SessionBusProbe {

namespace {

// The socket of the first unix address, none when the list has no unix address.
std::optional<std::pair<sockaddr_un, socklen_t>> unixSocket(const QByteArray& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusAddressEntry** entries = nullptr;
    int count = 0;
    if (!dbus_parse_address(address.constData(), &entries, &count, &error)) {
        dbus_error_free(&error);
        return std::nullopt;
    }
    std::optional<std::pair<sockaddr_un, socklen_t>> found;
    for (int i = 0; i < count && !found; ++i) {
        if (std::strcmp(dbus_address_entry_get_method(entries[i]), "unix") != 0) continue;
        const char* path = dbus_address_entry_get_value(entries[i], "path");
        const char* abstract = dbus_address_entry_get_value(entries[i], "abstract");
        const char* name = path ? path : abstract;
        sockaddr_un socket{};
        socket.sun_family = AF_UNIX;
        const size_t offset = path ? 0 : 1; // an abstract name starts with a zero byte
        if (!name || std::strlen(name) + offset + 1 > sizeof socket.sun_path) continue;
        std::memcpy(socket.sun_path + offset, name, std::strlen(name));
        found = std::pair{socket, socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::strlen(name) + (path ? 1 : 0))};
    }
    dbus_address_entries_free(entries);
    return found;
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool await(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd poll{fd, events, 0};
        const int ready = ::poll(&poll, 1, int(deadline.remainingTime()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

enum class Step { done, silent, failed };

Step sendAll(int fd, const std::string& bytes, const QDeadlineTimer& deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!await(fd, POLLOUT, deadline)) return Step::silent;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return Step::failed;
        if (n > 0) sent += size_t(n);
    }
    return Step::done;
}

// Reads until `complete` holds for what arrived; `failed` when the bus hung up.
Step receive(int fd, std::string& into, const std::function<bool(const std::string&)>& complete, const QDeadlineTimer& deadline) {
    char buffer[512];
    while (!complete(into)) {
        if (!await(fd, POLLIN, deadline)) return Step::silent;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Step::failed;
        if (n > 0) into.append(buffer, size_t(n));
    }
    return Step::done;
}

// The Hello call every connection starts with, as the bus expects it on the wire.
std::string helloMessage() {
    DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "Hello");
    if (!hello) return {};
    dbus_message_set_serial(hello, 1);
    char* bytes = nullptr;
    int length = 0;
    std::string wire;
    if (dbus_message_marshal(hello, &bytes, &length)) wire.assign(bytes, size_t(length));
    dbus_free(bytes);
    dbus_message_unref(hello);
    return wire;
}

// Sends `request`, then reads until `complete` holds for the reply.
Step exchange(int fd, const std::string& request, std::string& reply, const std::function<bool(const std::string&)>& complete,
              const QDeadlineTimer& deadline) {
    const Step sent = sendAll(fd, request, deadline);
    return sent == Step::done ? receive(fd, reply, complete, deadline) : sent;
}

Outcome converse(int fd, const QDeadlineTimer& deadline) {
    std::string auth(1, '\0');
    auth += "AUTH EXTERNAL ";
    static const char hex[] = "0123456789abcdef";
    for (const char c : std::to_string(::getuid())) {
        auth += hex[(unsigned char)c >> 4];
        auth += hex[(unsigned char)c & 0xf];
    }
    auth += "\r\n";
    std::string reply;
    Step step = exchange(fd, auth, reply, [](const std::string& s) { return s.find("\r\n") != std::string::npos; }, deadline);
    // A hang-up or a refusal in words: nothing waits on such a bus.
    if (step == Step::done && reply.rfind("OK ", 0) == 0) {
        std::string answer;
        step = exchange(fd, "BEGIN\r\n" + helloMessage(), answer, [](const std::string& s) { return !s.empty(); }, deadline);
    }
    return step == Step::silent ? Outcome::silent : Outcome::answers;
}

} // namespace

Outcome probe(const QByteArray& address, int timeoutMs) {
    const auto target = unixSocket(address);
    if (!target) return Outcome::notProbed;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Outcome::unreachable;
    Outcome outcome = Outcome::unreachable;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target->first), target->second) == 0) {
        outcome = converse(fd, deadline);
    } else if (errno == EAGAIN || errno == EINPROGRESS) {
        // The bus's queue of connections is full: it is not taking them.
        outcome = Outcome::silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (await(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0)
            outcome = error == 0 ? converse(fd, deadline) : Outcome::unreachable;
    }
    ::close(fd);
    return outcome;
}

QByteArray sessionAddress() {
    const QByteArray set = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!set.isEmpty()) return set;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))) return {};
    char* escaped = dbus_address_escape_value(QFile::encodeName(runtime + QStringLiteral("/bus")).constData());
    const QByteArray address = escaped ? "unix:path=" + QByteArray(escaped) : QByteArray();
    dbus_free(escaped);
    return address;
}

std::optional<QString> replaceSilentBus(const std::function<std::optional<QByteArray>()>& startPrivateBus, int timeoutMs) {
    const QByteArray address = sessionAddress();
    if (address.isEmpty() || probe(address, timeoutMs) != Outcome::silent) return std::nullopt;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<QByteArray> own = startPrivateBus ? startPrivateBus() : std::nullopt;
    if (own && probe(*own, timeoutMs) != Outcome::answers) own.reset();
    qputenv("DBUS_SESSION_BUS_ADDRESS", own ? *own : QByteArray("disabled:"));
    const QString seconds = QString::number(timeoutMs / 1000.0);
    if (own)
        return QStringLiteral("The session bus at %1 took the connection but did not answer within %2 s; "
                              "Quorlin uses a bus of its own (%3).")
            .arg(QString::fromLocal8Bit(address), seconds, QString::fromLocal8Bit(*own));
    return QStringLiteral("The session bus at %1 took the connection but did not answer within %2 s, and no bus of "
                          "Quorlin's own could be started: features that use the session bus are unavailable.")
        .arg(QString::fromLocal8Bit(address), seconds);
}

} // namespace SessionBusProbe
