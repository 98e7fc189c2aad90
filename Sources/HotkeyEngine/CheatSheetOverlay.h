#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "HotkeyEngine/CheatSheetContentView.h"

#include <QHash>
#include <QWidget>

// The floating panel of the cheat sheet: frameless, above other windows and on every desktop, never focused.
// Sized once to its content, between 200 x 100 and 900 x 700 points; centred on the primary screen.
class CheatSheetOverlay : public QWidget {
    Q_OBJECT
public:
    // Builds the groups and the title from bindings already selected; does not show the panel.
    CheatSheetOverlay(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames,
                      ModifierSet heldModifiers);

    void showCentered();
    // Fades out, then hides and deletes the panel.
    void animateDismiss();

    CheatSheetContentView* content() const { return m_content; }

    // Bindings by module (bound ones only), entries sorted and folded, groups sorted by module name.
    static QList<CheatSheetGroup> buildGroups(const QList<ShortcutBinding>& bindings,
                                              const QHash<QString, QString>& moduleNames);

    static constexpr QSize minimumPanelSize{200, 100};
    static constexpr QSize maximumPanelSize{900, 700};
    static constexpr int fadeInMs = 150;
    static constexpr int fadeOutMs = 120;

private:
    CheatSheetContentView* m_content;
};
