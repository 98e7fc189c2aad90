#include "Platform/X11/X11KeyEventTaps.h"

#include "Platform/KeyTranslation.h"
#include "Platform/X11/X11KeyEventTap.h"

Result<std::unique_ptr<KeyEventTap>, PlatformError> X11KeyEventTaps::createTap(Mode mode,
                                                                              std::optional<quint16> filteredKey,
                                                                              KeyEventTap::Callback callback) {
    return X11KeyEventTap::create(mode, filteredKey, std::move(callback));
}

Result<quint16, PlatformError> X11KeyEventTaps::modifiersSetByKey(quint16 keyCode) {
    const QString feature = QStringLiteral("Holding back this key");
    QMutexLocker lock(&m_mutex);
    if (!m_connection.open()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    m_connection.drainEvents();
    const QList<xcb_keycode_t> codes = m_connection.keycodesForKeyCode(keyCode);
    if (codes.isEmpty())
        return failure(PlatformError::notAvailable(feature, QStringLiteral("no key for key code %1").arg(keyCode)));
    quint16 mask = 0;
    for (xcb_keycode_t code : codes) mask |= m_connection.modifierMaskOf(code);
    // Lock is undone by the tap; Num Lock, Mod3 and Mod5 (AltGr) have no place among the four modifier kinds.
    if (mask & (XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_5))
        return failure(PlatformError::notAvailable(feature, QStringLiteral("the key sets modifier mask 0x%1")
                                                                .arg(mask, 0, 16)));
    return KeyTranslation::modifiersForX11Mask(mask & ~XCB_MOD_MASK_LOCK);
}
