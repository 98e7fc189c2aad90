#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// One keyboard event as a tap sees it. `flags` is the event flag word of KeyTranslation (family, side and
// Caps Lock flags; the Caps Lock flag is set while the Caps Lock key is down).
struct KeyTapEvent {
    enum class Type { keyDown, keyUp, flagsChanged };
    static constexpr quint16 unknownKeyCode = 0xFFFF; // a key the key table has no virtual key code for

    Type type = Type::keyDown;
    quint16 keyCode = 0;
    quint64 flags = 0;
};

// What the tap's client decides about one event.
struct KeyTapVerdict {
    enum class Kind { pass, swallow, modify };
    Kind kind = Kind::pass;
    quint64 flags = 0; // the new flag word for `modify`

    static KeyTapVerdict pass() { return {}; }
    static KeyTapVerdict swallow() { return {Kind::swallow, 0}; }
    static KeyTapVerdict modify(quint64 flags) { return {Kind::modify, flags}; }
    bool operator==(const KeyTapVerdict&) const = default;
};

// A running tap: delivers every keyboard event of the session, in order, on the thread that created it (which
// needs a running Qt event loop), and is removed when destroyed.
// Only the filtered key can be held back; other keys are observed, and taps that cannot change events in flight
// (X11) ignore verdicts on them: held modifiers reach those keys instead.
class KeyEventTap {
public:
    using Callback = std::function<KeyTapVerdict(const KeyTapEvent&)>;

    virtual ~KeyEventTap() = default;

    // Keeps these modifier bits pressed until changed (0 releases them); events they cause are not reported.
    virtual void holdModifiers(quint16 modifierBits) = 0;
    // Posts one press and release behind the tap: the focused window gets it, the tap does not report it.
    virtual void postKey(quint16 keyCode) = 0;
};

// Makes taps. Thread-safe.
class KeyEventTaps {
public:
    enum class Mode {
        listenOnly, // key presses and modifier changes, observed only
        filter,     // presses, releases and modifier changes; the filtered key obeys the verdicts
    };

    virtual ~KeyEventTaps() = default;

    // Creates a tap on the calling thread. `filteredKey` (filter mode) is the one key the tap holds back when the
    // verdict says swallow; a swallowed key has no effect, not even a lock it would toggle.
    virtual Result<std::unique_ptr<KeyEventTap>, PlatformError> createTap(Mode mode, std::optional<quint16> filteredKey,
                                                                         KeyEventTap::Callback callback) = 0;

    // The modifier bits the system still sets while this key is down, even when a tap swallows it.
    virtual Result<quint16, PlatformError> modifiersSetByKey(quint16 keyCode) = 0;
};
