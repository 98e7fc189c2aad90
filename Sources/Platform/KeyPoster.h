#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QtGlobal>

// Synthetic key strokes delivered to the focused window as if typed. Main thread.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;

    // One press and release of a virtual key code with the modifier bits held. Modifier kinds the user does not
    // hold already are pressed before the key and released after it; held ones are left as they are.
    virtual Result<void, PlatformError> postKeyStroke(quint16 keyCode, quint16 modifierBits) = 0;

    // The key with exactly these modifiers, as synthetic copy and paste need: waits (at most 1 s) until the keys of
    // the shortcut that started the action are up, lifts the modifiers still held that are not asked for, then
    // posts the stroke. Backends without that control post an ordinary stroke.
    virtual Result<void, PlatformError> postExactKeyStroke(quint16 keyCode, quint16 modifierBits) {
        return postKeyStroke(keyCode, modifierBits);
    }
};
