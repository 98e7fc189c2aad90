#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QHash>
#include <QPointer>

#include "HotkeyEngine/CheatSheetOverlay.h"

// Shows the shortcuts that use at least the held modifiers while they are held. Main thread.
class CheatSheetManager {
public:
    CheatSheetManager() = default;
    ~CheatSheetManager();
    CheatSheetManager(const CheatSheetManager&) = delete;
    CheatSheetManager& operator=(const CheatSheetManager&) = delete;

    // Replaces what is shown (the old panel fades out on its own); shows nothing when no binding qualifies.
    void show(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames, ModifierSet modifiers);
    void dismiss();

    CheatSheetOverlay* overlay() const { return m_overlay; }

private:
    QPointer<CheatSheetOverlay> m_overlay;
};
