/*
 * Makes the palette's rows readable as list entries and reports the highlighted one to screen
 * readers as focused, although the real focus stays elsewhere. A factory supplies the accessible
 * objects, which read their row when asked. rowsChanged compares the highlight with the one last
 * recorded and sends focus events only on a change.
 */
#include "CommandPalette/PaletteRowList.h"

#include "CommandPalette/PaletteResultRow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

namespace {

// Whether the row is the one the keys act on: highlighted, in a list that shows, in the window with the keyboard.
bool hasKeyFocus(const PaletteResultRow& row) {
    return row.isSelected() && row.parentWidget() && row.parentWidget()->isVisible() && row.isActiveWindow();
}

class ResultRowAccessible : public QAccessibleWidget {
public:
    explicit ResultRowAccessible(PaletteResultRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const CommandItem& item = row()->item();
        // "Notes" with the subtitle "Application" is read as "Notes, Application"; an empty
        // subtitle adds no comma.
        return item.subtitle && !item.subtitle->isEmpty() ? item.title + QStringLiteral(", ") + *item.subtitle : item.title;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        s.focusable = true;
        // Overrides the widget's own answer, which follows the real keyboard focus.
        s.focused = hasKeyFocus(*row());
        return s;
    }

private:
    PaletteResultRow* row() const { return static_cast<PaletteResultRow*>(widget()); }
};

QAccessibleInterface* paletteRowsFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<PaletteResultRow*>(object)) return new ResultRowAccessible(row);
    if (auto* list = qobject_cast<PaletteRowList*>(object)) return new QAccessibleWidget(list, QAccessible::List);
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

void tellFocus(QObject* object) {
    QAccessibleEvent event(object, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace

PaletteRowList::PaletteRowList(const QString& name, QWidget* parent) : QWidget(parent) {
    // Installed once for the process, by the first list made.
    static const bool installed = (QAccessible::installFactory(paletteRowsFactory), true);
    (void)installed;
    setAccessibleName(name);
}

QList<PaletteResultRow*> PaletteRowList::rows() const { return findChildren<PaletteResultRow*>(Qt::FindDirectChildrenOnly); }

void PaletteRowList::rowsChanged() {
    const QList<PaletteResultRow*> all = rows();
    std::optional<std::pair<QString, int>> highlighted;
    PaletteResultRow* row = nullptr;
    for (int i = 0; i < all.size() && !row; ++i)
        if (all[i]->isSelected()) {
            highlighted = {all[i]->item().id, i};
            row = all[i];
        }
    // Place counts as well as id: an item moving from 2 to 0 is told again.
    if (highlighted == m_told) return;
    // Recorded before the checks below, so a highlight that came while the window was inactive is
    // not told later.
    m_told = highlighted;
    if (!QAccessible::isActive() || !isActiveWindow()) return;
    if (row && isVisible()) {
        // The layout would show the new rows on its next turn: a screen reader asking at once finds them showing.
        for (PaletteResultRow* r : all) r->show();
        tellFocus(row);
        // Remembered so that the field is told of its focus only after a row had taken it, and
        // only once.
        m_rowHasFocus = true;
    } else if (!row && m_rowHasFocus) {
        m_rowHasFocus = false;
        if (QWidget* field = QApplication::focusWidget()) tellFocus(field);
    }
}
