#pragma once

#include "Platform/KeyEventTap.h"
#include "Platform/X11/XcbConnection.h"

#include <QMutex>

// Keyboard taps from XInput 2 raw key events on the root window, which arrive for every key whether another
// client grabs it or not. The filtered key is grabbed synchronously with any modifiers: a swallowed press is
// consumed (and a lock it toggled undone), a passed one is replayed to the focused window.
class X11KeyEventTaps : public KeyEventTaps {
public:
    Result<std::unique_ptr<KeyEventTap>, PlatformError> createTap(Mode mode, std::optional<quint16> filteredKey,
                                                                 KeyEventTap::Callback callback) override;
    Result<quint16, PlatformError> modifiersSetByKey(quint16 keyCode) override;

private:
    QMutex m_mutex;
    XcbConnection m_connection; // keyboard map look-ups
};
