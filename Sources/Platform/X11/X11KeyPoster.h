#pragma once

#include "Platform/KeyPoster.h"
#include "Platform/X11/XcbConnection.h"

#include <QMutex>

// Key strokes through the XTEST extension, to whichever window has the focus.
class X11KeyPoster : public KeyPoster {
public:
    Result<void, PlatformError> postKeyStroke(quint16 keyCode, quint16 modifierBits) override;
    Result<void, PlatformError> postExactKeyStroke(quint16 keyCode, quint16 modifierBits) override;

private:
    Result<void, PlatformError> post(quint16 keyCode, quint16 modifierBits, bool exact);
    QMutex m_mutex;
    XcbConnection m_connection;
    bool m_checked = false;
    bool m_hasXTest = false;
};
