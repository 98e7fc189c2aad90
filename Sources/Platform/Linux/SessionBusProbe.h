#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Whether a D-Bus bus answers a new connection, asked on a plain socket of its own before any library connects:
// a bus that accepts the connection and never answers holds Qt's first connection (made on the main thread at
// start-up) for half a minute and more.
namespace SessionBusProbe {

enum class Outcome {
    answers,     // it took part in the authentication and answered Hello, or refused in words
    silent,      // it accepted the connection but left a step unanswered past the time-out
    unreachable, // no connection (no such socket, refused): the libraries fail at once too
    notProbed,   // no unix socket among its addresses
};

// Connection, authentication and Hello within `timeoutMs` in all. `address` in D-Bus form
// ("unix:path=/run/user/1000/bus"; the first unix address of a list is asked).
Outcome probe(const QByteArray& address, int timeoutMs = 1000);

// The session bus the libraries would use: DBUS_SESSION_BUS_ADDRESS, else the user bus at $XDG_RUNTIME_DIR/bus.
QByteArray sessionAddress();

// When the session bus is silent, points DBUS_SESSION_BUS_ADDRESS at the bus `startPrivateBus` gives (when it
// answers), else at an address the libraries refuse at once ("disabled:"), and returns the warning to log once.
// Call before any library or thread touches the bus.
std::optional<QString> replaceSilentBus(const std::function<std::optional<QByteArray>()>& startPrivateBus,
                                        int timeoutMs = 1000);

} // namespace SessionBusProbe
