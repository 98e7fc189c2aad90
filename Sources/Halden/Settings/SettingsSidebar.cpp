/*
 * Draws the settings sidebar's rows and group headers, handles the rows' keys and describes list
 * and rows to screen readers. SidebarList::rows() is the shared order: arrow keys, accessible
 * child numbers and the child count all use it. Keyboard movement focuses the next row and then
 * clicks it, so it opens a section the same way as a mouse click. Just a selected row accepts Tab,
 * which setSelected() arranges.
 */
#include "Halden/Settings/SettingsSidebar.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A row reads as an entry of the list, selected while its section shows; pressing it opens the section.
class SidebarRowAccessible : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        s.focusable = true; // the arrow keys reach every row, though only the selected one is a Tab stop
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override {
        // Goes through click(), so assistive technology triggers the same signals as the mouse.
        if (action == pressAction()) row()->click();
        else QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because sidebarFactory() creates this interface for SidebarRow objects alone.
    SidebarRow* row() const { return static_cast<SidebarRow*>(widget()); }
};

// The list: its rows only, so that a row's place reads "3 of 24".
class SidebarListAccessible : public QAccessibleWidget {
public:
    explicit SidebarListAccessible(SidebarList* list) : QAccessibleWidget(list, QAccessible::List) {}

    // Counts rows, not all child widgets, so group headers do not shift the positions. child() and
    // indexOfChild() must use the same list, or the numbers would disagree.
    int childCount() const override { return int(list()->rows().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<SidebarRow*> rows = list()->rows();
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An object that is not a row casts to null, which the list does not contain, so the
        // result is -1.
        return child ? int(list()->rows().indexOf(qobject_cast<SidebarRow*>(child->object()))) : -1;
    }

private:
    SidebarList* list() const { return static_cast<SidebarList*>(widget()); }
};

QAccessibleInterface* sidebarFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<SidebarRow*>(object)) return new SidebarRowAccessible(row);
    if (auto* list = qobject_cast<SidebarList*>(object)) return new SidebarListAccessible(list);
    // Null tells Qt to try the other factories for this object.
    return nullptr;
}

void installAccessibility() {
    // The static's initialiser runs once, however many rows and lists call this. installFactory()
    // returns nothing, so the comma expression supplies the bool.
    static const bool installed = (QAccessible::installFactory(sidebarFactory), true);
    (void)installed;
}

} // namespace

SidebarRow::SidebarRow(SettingsSection section, QWidget* parent) : QNButton(parent), m_section(section) {
    installAccessibility();
    setText(SettingsSections::title(section));
    setFont(QNFonts::system(13));
    setCursor(Qt::PointingHandCursor);
    // A new row is no Tab stop; setSelected(true) makes it one.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void SidebarRow::setSelected(bool selected) {
    // Setting the same state again must not send a second selection event to the screen reader.
    if (m_selected == selected) return;
    m_selected = selected;
    setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&event);
    }
}

// The height leaves 6 px above and below the text: a 16 px font gives 28.
QSize SidebarRow::sizeHint() const { return {SidebarList::panelWidth - 16, QFontMetrics(font()).height() + 12}; }

void SidebarRow::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is not in this mask, so Enter and arrows from the keypad still work below.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
        return QNButton::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
    // Works only with a SidebarList as direct parent. Otherwise rows is empty, at is -1 and the
    // navigation keys do nothing.
    const auto* list = qobject_cast<const SidebarList*>(parentWidget());
    const QList<SidebarRow*> rows = list ? list->rows() : QList<SidebarRow*>();
    const qsizetype at = rows.indexOf(this);
    qsizetype target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = at - 1; break;
    case Qt::Key_Down: target = at + 1; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rows.size() - 1; break;
    default: return QNButton::keyPressEvent(event);
    }
    // No wrapping: Up on the first row gives -1 and Down on the last gives rows.size(), and both
    // end here with the key consumed.
    if (at < 0 || target < 0 || target >= rows.size() || target == at) return;
    // The next row usually has the NoFocus policy, but that governs Tab and clicks; setFocus()
    // works regardless.
    SidebarRow* next = rows[target];
    // The focus first: a screen reader hears the row at once, not after the section's pane is made (and the stream
    // of new objects a large pane sends, in which it may drop the focus change).
    next->setFocus(Qt::TabFocusReason);
    next->click(); // selects it and makes it the Tab stop
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event) {
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    // Selection wins over hover, so a selected row looks the same under the mouse.
    if (m_selected) p.fillPath(shape, QNColors::accent(this));
    else if (m_isHovering) p.fillPath(shape, QNColors::surfaceHover(this));
    const QColor iconColor = m_selected ? QColor(Qt::white) : QNColors::textMuted(this);
    const QColor textColor = m_selected ? QColor(Qt::white) : QNColors::text(this);
    SymbolIcons::paint(p, QRectF(8, 0, 20, height()), SettingsSections::iconName(m_section), 14, iconColor);
    QFont f = font();
    // The weight changes on this copy, not on the widget's font, so selecting a row does not alter
    // its size hint. Eliding measures with the copy to match what is drawn.
    f.setWeight(m_selected ? QFont::Medium : QFont::Normal);
    p.setFont(f);
    p.setPen(textColor);
    // The text starts at 34 and stops 4 px before the right edge, hence 38: a 200 px row leaves
    // 162.
    p.drawText(QRectF(34, 0, width() - 38, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 38));
    if (hasFocus()) {
        QPen ring(QNColors::accent(this), 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Inset by one more pixel so that the 2 px pen stays inside the widget.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
}

SidebarList::SidebarList(QWidget* parent) : QWidget(parent) {
    installAccessibility();
    setAccessibleName(QStringLiteral("Sections"));
}

// The order is that of the child list, not of positions on screen, so rows must be added from top
// to bottom. Hidden rows are included.
QList<SidebarRow*> SidebarList::rows() const { return findChildren<SidebarRow*>(Qt::FindDirectChildrenOnly); }

SidebarGroupHeader::SidebarGroupHeader(QString text) : m_text(std::move(text)) {
    setFont(QNFonts::system(11, QFont::Medium));
    // Matches the insets in paintEvent(): a 16 px font gives 32, and 12 above and 4 below leave 16
    // for the text. An empty header draws nothing but keeps this height as a gap.
    setFixedHeight(12 + QFontMetrics(font()).height() + 4);
}

void SidebarGroupHeader::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty()) return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(QNColors::textDim(this));
    p.drawText(rect().adjusted(10, 12, -4, -4), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
