#pragma once

#include <QByteArray>

#include <optional>

// Without a session bus address, libdbus (Qt's D-Bus) and GLib each start a bus through the X display at their
// first connection, and two such starts at once wait for each other for seconds. This starts the bus once, as they
// would (dbus-launch's autolaunch for this display, which reuses a bus already started for it), and hands its
// address to both. Call before any thread of ours or Qt's exists; does nothing when an address or the user bus
// ($XDG_RUNTIME_DIR/bus) is there, without a display, or when no bus can be started.
void shareOneSessionBus();

// The bus dbus-launch's autolaunch gives this display (started when it has none yet); none without a display.
std::optional<QByteArray> startDisplayBus();
