/*
 * Matches options to a selection by value and draws a button that shows the match and offers the
 * options in a menu. The label is not stored: painting, measuring and announcing look it up again
 * from m_options and m_selection, so changing either needs a new layout and a repaint. A click
 * runs openMenu(), the chosen action carries an option index to choose(), and that sets the
 * selection before emitting selectionEdited. setSelection() by itself does not emit it, so a
 * handler can call it without a loop.
 */
#include "HaldenCore/UI/Settings/QNOptionMenu.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QMenu>
#include <QPainter>

namespace QNOptions {

int firstMatch(const QList<QNOption>& options, const QVariant& selection) {
    for (int i = 0; i < options.size(); ++i)
        if (isSelected(options[i], selection)) return i;
    return -1;
}

QString selectedLabel(const QList<QNOption>& options, const QVariant& selection) {
    const int i = firstMatch(options, selection);
    return i < 0 ? QString() : options[i].label;
}

// An invalid selection matches nothing, not even an option with an invalid value, although two
// invalid QVariants compare equal.
bool isSelected(const QNOption& option, const QVariant& selection) { return selection.isValid() && option.value == selection; }

} // namespace QNOptions

QNMenuButton::Style QNMenuButton::dropdownStyle() {
    return {14, 8, 6, QNFonts::system(12), QNColors::text, 9, QNColors::textMuted, 6};
}

QNMenuButton::Style QNMenuButton::pickerStyle() {
    return {6, 3, 6, QNFonts::system(13), QNColors::text, 9, QNColors::text, 5};
}

QNMenuButton::QNMenuButton(const QList<QNOption>& options, const QVariant& selection, const Style& style, QWidget* parent)
    : QAbstractButton(parent), m_options(options), m_selection(selection), m_style(style) {
    QNAccessibility::install(); // before anything asks for the button's accessible interface
    setFont(style.labelFont);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &QNMenuButton::openMenu);
}

void QNMenuButton::setOptions(const QList<QNOption>& options) {
    // Taken before the options change, so an announcement is made just when the visible label
    // differs. The selection is kept even if no new option has its value; the label is then empty.
    const QString before = selectedLabel();
    m_options = options;
    updateGeometry();
    update();
    if (selectedLabel() != before) QNAccessibility::announceValue(this, selectedLabel());
}

void QNMenuButton::setSelection(const QVariant& selection) {
    const QString before = selectedLabel();
    m_selection = selection;
    updateGeometry();
    update();
    if (selectedLabel() != before) QNAccessibility::announceValue(this, selectedLabel());
}

QSize QNMenuButton::sizeHint() const {
    const QFontMetrics fm(font());
    const QString label = selectedLabel();
    const int labelWidth = fm.horizontalAdvance(label);
    // An empty label drops the spacing too. In the dropdown style a label 60 wide needs 60 + 6 + 9
    // + 28 = 103, and an empty one 9 + 28 = 37.
    const qreal content = labelWidth + (label.isEmpty() ? 0 : m_style.spacing) + m_style.chevronSize;
    const qreal height = std::max<qreal>(fm.height(), m_style.chevronSize) + 2 * m_style.paddingV;
    return {int(std::ceil(content + 2 * m_style.paddingH)), int(std::ceil(height))};
}

void QNMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::glassChrome(p, QRectF(rect()), m_style.radius, 0.5, this);
    const QRectF inner = QRectF(rect()).adjusted(m_style.paddingH, m_style.paddingV, -m_style.paddingH, -m_style.paddingV);
    const QString label = selectedLabel();
    const QRectF chevron(inner.right() - m_style.chevronSize, inner.top(), m_style.chevronSize, inner.height());
    if (!label.isEmpty()) {
        p.setFont(font());
        p.setPen(m_style.labelColor(this));
        const QRectF textRect(inner.left(), inner.top(), chevron.left() - m_style.spacing - inner.left(), inner.height());
        // The extra 1 makes up for the fraction that int() cuts off, so a label that just fits is
        // not shortened.
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(label, Qt::ElideRight, int(textRect.width()) + 1));
    }
    SymbolIcons::paint(p, chevron, QStringLiteral("chevron.up.chevron.down"), m_style.chevronSize + 1,
                       m_style.chevronColor(this));
}

QMenu* QNMenuButton::buildMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    AppearanceService::forceAppearance(menu, AppearanceService::shared().appearanceFor(this));
    qnSyncPalette(menu, QPalette::Window, QNColors::bg(this));
    qnSyncPalette(menu, QPalette::WindowText, QNColors::text(this));
    qnSyncPalette(menu, QPalette::Text, QNColors::text(this));
    qnSyncPalette(menu, QPalette::Highlight, QNColors::accent(this));
    qnSyncPalette(menu, QPalette::HighlightedText, QNColors::textSelected(this));
    const QPixmap check = SymbolIcons::pixmap(QStringLiteral("checkmark"), 12, QNColors::text(this), devicePixelRatioF());
    for (int i = 0; i < m_options.size(); ++i) {
        QAction* action = menu->addAction(m_options[i].label);
        action->setData(i);
        // Tests each option by itself, so options with equal values all get a checkmark, while the
        // button shows the label of the first.
        if (QNOptions::isSelected(m_options[i], m_selection)) action->setIcon(QIcon(check));
    }
    return menu;
}

void QNMenuButton::choose(int index) {
    // The menu holds indices from when it was built; if the options have shrunk since, an index
    // past the end is ignored here.
    if (index < 0 || index >= m_options.size()) return;
    setSelection(m_options[index].value);
    Q_EMIT selectionEdited(m_selection);
}

void QNMenuButton::openMenu() {
    QMenu* menu = buildMenu(this);
    // popup() returns at once, so the menu cannot be deleted here; it goes when it closes, and the
    // choice arrives later through triggered.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { choose(action->data().toInt()); });
    menu->popup(mapToGlobal(QPoint(0, height())));
}
