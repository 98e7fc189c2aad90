/*
 * Keeps one current panel at a time: show first sends the old one into its fade-out, then builds a
 * new one from the bindings whose modifier families include the held ones.
 */
#include "HotkeyEngine/CheatSheetManager.h"

#include "HotkeyEngine/CheatSheetOverlay.h"

CheatSheetManager::~CheatSheetManager() { delete m_overlay; }

void CheatSheetManager::show(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames,
                             ModifierSet modifiers) {
    dismiss();
    const AbstractModifierTypes held = modifiers.abstractTypes();
    QList<ShortcutBinding> kept;
    for (const ShortcutBinding& b : bindings)
        if (b.modifiers.abstractTypes().contains(held)) kept.append(b);
    if (kept.isEmpty()) return;
    m_overlay = new CheatSheetOverlay(kept, moduleNames, modifiers);
    m_overlay->showCentered();
}

void CheatSheetManager::dismiss() {
    if (!m_overlay) return;
    m_overlay->animateDismiss();
    // The fading panel deletes itself later; letting go of it here makes a second call do nothing.
    m_overlay = nullptr;
}
