/*
 * Paints three kinds of button by hand and lays out a list row and a footer text. The two
 * sizeHint() functions add up the same insets, symbol sizes and gaps that the matching
 * paintEvent() takes off again, so the pairs must be changed together. Colours are fetched while
 * painting, so an update() is enough after a state change. The icon button also keeps its
 * accessible name in step with the name of its row, unless another name has been set on it.
 */
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr qreal addSymbolSize = 14;
constexpr qreal addSpacing = 6;
constexpr qreal accentSymbolSize = 11;
constexpr qreal accentSpacing = 5;
} // namespace

QNSettingsAddButton::QNSettingsAddButton(const QString& label, QWidget* parent) : QNButton(parent) {
    setText(label);
    setFont(QNFonts::system(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QNSettingsAddButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The symbol and gap take 14 + 6 = 20 beside the text, the same offset at which paintEvent()
    // starts drawing it. The expanding policy set in the constructor lets the button grow beyond
    // this width.
    const int w = int(2 * QNLayout::rowH + addSymbolSize + addSpacing) + fm.horizontalAdvance(text());
    return {w, int(2 * QNLayout::rowV) + std::max(fm.height(), int(addSymbolSize))};
}

void QNSettingsAddButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = QNColors::accent(this);
    if (isDown()) c.setAlphaF(0.7f);
    const QRectF inner = QRectF(rect()).adjusted(QNLayout::rowH, QNLayout::rowV, -QNLayout::rowH, -QNLayout::rowV);
    SymbolIcons::paint(p, QRectF(inner.left(), inner.top(), addSymbolSize, inner.height()), QStringLiteral("plus.circle.fill"),
                       addSymbolSize, c);
    p.setFont(font());
    p.setPen(c);
    p.drawText(inner.adjusted(addSymbolSize + addSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
}

QNSettingsAccentButton::QNSettingsAccentButton(const QString& label, const std::optional<QString>& icon,
                                               bool isDestructive, bool isDisabled, QWidget* parent)
    : QNButton(parent), m_icon(icon), m_isDestructive(isDestructive) {
    setText(label);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDisabledLook(isDisabled);
}

void QNSettingsAccentButton::setDisabledLook(bool disabled) {
    // This is more than a look: the button is really disabled and gives no clicks, and fillColor()
    // and foregroundColor() read isEnabled() rather than a flag of their own.
    setEnabled(!disabled);
    update();
}

QColor QNSettingsAccentButton::fillColor() const {
    QColor c = m_isDestructive ? QNSystemColors::red(this) : QNColors::accent(this);
    // Multiplies, so a colour that is already translucent is faded in proportion: an alpha of 0.5
    // becomes 0.15.
    if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.3f);
    return c;
}

QColor QNSettingsAccentButton::foregroundColor() const {
    return isEnabled() ? QNColors::textSelected(this) : QNColors::textDim(this);
}

QSize QNSettingsAccentButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The 24 here and the 12 in the height are twice the insets of 12 and 6 in paintEvent(). A
    // text 40 wide needs 64, and 80 with an icon, which adds 11 + 5.
    qreal w = 24 + fm.horizontalAdvance(text());
    if (m_icon) w += accentSymbolSize + accentSpacing;
    return {int(std::ceil(w)), 12 + std::max(fm.height(), int(accentSymbolSize))};
}

void QNSettingsAccentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColor();
    if (isDown()) fill = fill.darker(115);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 8), fill);
    const QColor fg = foregroundColor();
    QRectF inner = QRectF(rect()).adjusted(12, 6, -12, -6);
    if (m_icon) {
        SymbolIcons::paint(p, QRectF(inner.left(), inner.top(), accentSymbolSize, inner.height()), *m_icon,
                           accentSymbolSize, fg);
        // Moves just the left edge, and without an icon the text starts at the inset itself.
        inner.adjust(accentSymbolSize + accentSpacing, 0, 0, 0);
    }
    p.setFont(font());
    p.setPen(fg);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

QNSettingsIconButton::QNSettingsIconButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Remembered so that event() can tell a name given here from one set elsewhere.
    m_givenName = composedName();
    setAccessibleName(m_givenName);
}

QString QNSettingsIconButton::composedName() const {
    const QString action = m_kind == Kind::edit ? tr("Edit") : tr("Delete");
    // Without a row name the bare action is used; with the row "Work" the pencil button is called
    // "Edit Work".
    const QString row = QNAccessibility::rowName(this);
    return row.isEmpty() ? action : tr("%1 %2").arg(action, row);
}

bool QNSettingsIconButton::event(QEvent* event) {
    // Recomposes the name when the row's name arrives or changes after construction. If
    // accessibleName() no longer equals m_givenName, another name has been set and is left alone.
    // The event still goes on to the base class.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == QNAccessibility::rowNameProperty &&
        accessibleName() == m_givenName) {
        m_givenName = composedName();
        setAccessibleName(m_givenName);
    }
    return QAbstractButton::event(event);
}

QString QNSettingsIconButton::symbol() const {
    return m_kind == Kind::edit ? QStringLiteral("pencil") : QStringLiteral("trash");
}

QColor QNSettingsIconButton::symbolColor() const {
    if (m_kind == Kind::edit) return QNColors::textMuted(this);
    QColor red = QNSystemColors::red(this);
    red.setAlphaF(0.85f);
    return red;
}

QColor QNSettingsIconButton::currentFill() const {
    // The flag is set by enterEvent() and cleared by leaveEvent(), which repaint as well, so the
    // fill follows the pointer.
    if (!m_isHovering) return QNColors::glass(this);
    if (m_kind == Kind::edit) return QNColors::surfaceHover(this);
    QColor red = QNSystemColors::red(this);
    red.setAlphaF(0.15f);
    return red;
}

void QNSettingsIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QNPaint::fill(p, QNPaint::roundedRect(r, QNLayout::iconCorner), currentFill());
    QNPaint::strokeInside(p, r, QNLayout::iconCorner, QNColors::glassBorder(this), 0.5);
    SymbolIcons::paint(p, r, symbol(), 13, symbolColor());
}

void QNSettingsIconButton::enterEvent(QEnterEvent* event) {
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QNSettingsIconButton::leaveEvent(QEvent* event) {
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QNSettingsListItem::QNSettingsListItem(QWidget* content, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_content(content), m_trailing(trailing), m_delete(new QNSettingsDeleteButton) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(QNLayout::rowH), int(QNLayout::rowVCompact), int(QNLayout::rowH), int(QNLayout::rowVCompact));
    row->setSpacing(12);
    row->addWidget(content, 1);
    // 4 plus the row's 12 makes a spacer of 16, added whether or not a trailing widget follows.
    row->addSpacing(4 + row->spacing());
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    // Adding it makes this item the parent of m_delete, which was created without one, so it is
    // deleted along with the row.
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    connect(m_delete, &QAbstractButton::clicked, this, &QNSettingsListItem::deleteRequested);
}

void QNSettingsListItem::setName(const QString& name) { QNAccessibility::nameControls(this, name); }

QNSettingsFooterText::QNSettingsFooterText(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new QNLabel(text, QNFonts::system(11), QNColors::textDim)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(QNLayout::rowH), 4, int(QNLayout::rowH), 0);
    // Wrapping lets a long text take more lines inside the row margins rather than widen the page.
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
}
