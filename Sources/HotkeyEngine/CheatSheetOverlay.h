#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "HotkeyEngine/CheatSheetContentView.h"

#include <QHash>
#include <QWidget>

// The floating panel of the cheat sheet: frameless, above other windows and on every desktop, never focused.
// Sized once to its content within the work area it is shown in: columns are dropped while the sheet is too
// wide and added while it is too tall. Never smaller than 200 x 100.
class CheatSheetOverlay : public QWidget {
    Q_OBJECT
public:
    // Builds the groups and the title from bindings already selected and fits them to `workArea` (none: the
    // work area of the screen under the pointer); does not show the panel.
    CheatSheetOverlay(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames,
                      ModifierSet heldModifiers, QRect workArea = {});

    // Centred in the work area.
    void showCentered();
    // Fades out, then hides and deletes the panel.
    void animateDismiss();

    CheatSheetContentView* content() const { return m_content; }

    // Bindings by module (bound ones only), entries sorted and folded, groups sorted by module name.
    static QList<CheatSheetGroup> buildGroups(const QList<ShortcutBinding>& bindings,
                                              const QHash<QString, QString>& moduleNames);

    static constexpr QSize minimumPanelSize{200, 100};
    // Kept free between the panel and the work area's edges.
    static constexpr int screenMargin = 24;
    static constexpr int fadeInMs = 150;
    static constexpr int fadeOutMs = 120;

private:
    QSize layOut(const QString& title, const QList<CheatSheetGroup>& groups, int columns);
    void fitContent(const QString& title, const QList<CheatSheetGroup>& groups, QSize room);

    CheatSheetContentView* m_content = nullptr;
    QRect m_workArea;
};
