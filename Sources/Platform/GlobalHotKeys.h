#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Why a hot key was refused. `status` is the system's own code: on X11 the X error code (10, BadAccess, when
// another client already holds the combination), or one of the negative codes below.
struct HotKeyRefusal {
    static constexpr qint32 badAccessStatus = 10;
    static constexpr qint32 notAvailableStatus = -1; // the session has no global hot keys (no X server)
    static constexpr qint32 noSuchKeyStatus = -2;    // the keyboard has no key for the key code

    qint32 status = 0;
    PlatformError error;
};

// Session-wide hot keys: key combinations taken from every other application and reported by number.
// Main thread only; events arrive on the main thread.
class GlobalHotKeys {
public:
    enum class Event { pressed, released };
    using Handler = std::function<void(quint32 hotKeyId, Event event)>;

    virtual ~GlobalHotKeys() = default;

    // Starts reporting presses and releases of installed hot keys. A held key reports one press and one release.
    virtual Result<void, PlatformError> installHandler(Handler handler) = 0;
    virtual void removeHandler() = 0;

    // Takes the combination of a virtual key code and modifier bits (either side of a modifier selects its
    // family; Caps Lock and Num Lock do not matter) under the number `hotKeyId`.
    virtual Result<void, HotKeyRefusal> registerHotKey(quint32 hotKeyId, quint16 keyCode, quint16 modifierBits) = 0;
    // Gives the combination back; when this returns, the next press reaches the focused application.
    virtual void unregisterHotKey(quint32 hotKeyId) = 0;

    // The same for many at once (all of them suspended or resumed): one answer per request, in order.
    struct Request {
        quint32 hotKeyId = 0;
        quint16 keyCode = 0;
        quint16 modifierBits = 0;
    };
    virtual QList<Result<void, HotKeyRefusal>> registerHotKeys(const QList<Request>& requests) {
        QList<Result<void, HotKeyRefusal>> answers;
        for (const Request& r : requests) answers.append(registerHotKey(r.hotKeyId, r.keyCode, r.modifierBits));
        return answers;
    }
    virtual void unregisterHotKeys(const QList<quint32>& hotKeyIds) {
        for (quint32 id : hotKeyIds) unregisterHotKey(id);
    }

    // Whether the system itself uses the combination for one of its own shortcuts.
    virtual bool isSystemShortcut(quint16 keyCode, quint16 modifierBits) = 0;
    // The window manager running now, by the name it announces ("IceWM 3.3.1 (Linux/x86_64)"). It keeps
    // combinations of its own, so it is the likely holder of a refused one. None when none announces itself.
    virtual std::optional<QString> windowManagerName() { return std::nullopt; }
};
