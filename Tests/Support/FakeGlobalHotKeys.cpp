/*
 * Simulates a table of global shortcuts: registering fills it, and press() or release() looks a
 * combination up and calls the installed handler with its id. Combinations are compared through
 * kinds(), so both bits of a modifier pair count as the same.
 */
#include "Support/FakeGlobalHotKeys.h"

// Widens each touched pair to both its bits and drops bits outside the four pairs: 0x01 gives
// 0x03, and 0x05 gives 0x0F.
quint16 FakeGlobalHotKeys::kinds(quint16 bits) {
    quint16 out = 0;
    for (quint16 pair : {quint16(0x03), quint16(0x0C), quint16(0x30), quint16(0xC0)})
        if (bits & pair) out |= pair;
    return out;
}

Result<void, PlatformError> FakeGlobalHotKeys::installHandler(Handler handler) {
    if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Global shortcuts")));
    m_handler = std::move(handler);
    handlerInstalled = true;
    return {};
}

// Registered keys stay installed; press() still finds them and returns true, but nothing is
// called.
void FakeGlobalHotKeys::removeHandler() {
    m_handler = nullptr;
    handlerInstalled = false;
}

Result<void, HotKeyRefusal> FakeGlobalHotKeys::registerHotKey(quint32 hotKeyId, quint16 keyCode, quint16 modifierBits) {
    // Logged before the checks, so refused attempts appear too, with the modifiers already
    // widened.
    calls.append(QStringLiteral("register %1/%2").arg(keyCode).arg(kinds(modifierBits)));
    if (unavailable)
        return failure(HotKeyRefusal{HotKeyRefusal::notAvailableStatus,
                                     PlatformError::notAvailable(QStringLiteral("Global shortcuts"))});
    // A combination can be installed once, whatever the id: after 0x01 with a key, 0x02 with that
    // key is refused, even under the same id.
    if (heldElsewhere.contains({keyCode, kinds(modifierBits)}) || find(keyCode, modifierBits))
        return failure(HotKeyRefusal{HotKeyRefusal::badAccessStatus, PlatformError::failed(QStringLiteral("Global shortcuts"))});
    installed.insert(hotKeyId, HotKey{keyCode, modifierBits});
    return {};
}

void FakeGlobalHotKeys::unregisterHotKey(quint32 hotKeyId) {
    const auto it = installed.constFind(hotKeyId);
    // An unknown id is ignored and leaves no line in `calls`.
    if (it == installed.constEnd()) return;
    // The entry must be read before erase() invalidates the iterator.
    calls.append(QStringLiteral("unregister %1/%2").arg(it->keyCode).arg(kinds(it->modifierBits)));
    installed.erase(it);
}

bool FakeGlobalHotKeys::isSystemShortcut(quint16 keyCode, quint16 modifierBits) {
    return systemShortcuts.contains({keyCode, kinds(modifierBits)});
}

std::optional<quint32> FakeGlobalHotKeys::find(quint16 keyCode, quint16 modifierBits) const {
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it)
        if (it->keyCode == keyCode && kinds(it->modifierBits) == kinds(modifierBits)) return it.key();
    return std::nullopt;
}

bool FakeGlobalHotKeys::isInstalled(quint16 keyCode, quint16 modifierBits) const {
    return find(keyCode, modifierBits).has_value();
}

bool FakeGlobalHotKeys::press(quint16 keyCode, quint16 modifierBits) {
    const auto id = find(keyCode, modifierBits);
    if (!id) return false;
    // `id` is a copy, so the handler may unregister this key during the call.
    if (m_handler) m_handler(*id, Event::pressed);
    return true;
}

bool FakeGlobalHotKeys::release(quint16 keyCode, quint16 modifierBits) {
    const auto id = find(keyCode, modifierBits);
    // The key must still be installed: if the press handler unregistered it, no release is
    // reported and the result is false.
    if (!id) return false;
    if (m_handler) m_handler(*id, Event::released);
    return true;
}
