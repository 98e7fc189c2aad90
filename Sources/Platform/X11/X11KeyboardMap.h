#pragma once

#include "Platform/KeyboardMap.h"
#include "Platform/X11/XcbConnection.h"

// The X server's keyboard map, followed through its changes. Connects on first use; without an X server it knows
// no key.
class X11KeyboardMap : public KeyboardMap {
public:
    std::optional<quint32> unshiftedKeysym(quint32 nativeScanCode) override;

private:
    XcbConnection m_connection;
};
