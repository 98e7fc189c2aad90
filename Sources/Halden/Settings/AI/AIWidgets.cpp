/*
 * Paints and lays out the small controls that the AI settings pages share. AccentTextButton and
 * ElidedText draw their own text, so their size hints and paint code must agree, and a setter that
 * can change the width calls updateGeometry() as well as update(). StatusLine switches child
 * widgets on and off instead of painting. The two helper functions return boxes without a parent,
 * which the caller has to place in a layout or otherwise own.
 */
#include "Halden/Settings/AI/AIWidgets.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

AccentTextButton::AccentTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(QNFonts::system(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AccentTextButton::setTrailingSymbol(const QString& symbol) {
    m_trailing = symbol;
    updateGeometry();
    update();
}

void AccentTextButton::setLeadingSymbol(const QString& symbol) {
    m_leading = symbol;
    updateGeometry();
    update();
}

// Only repaints: the colour has no part in sizeHint(), unlike the two symbols.
void AccentTextButton::setColor(const QNColorToken& color) {
    m_color = color;
    update();
}

// Must leave room for what paintEvent() draws. Each symbol adds 16 pixels and the sides 4
// together, so a 50 pixel text with one symbol asks for 50 + 16 + 4 = 70 by 24.
QSize AccentTextButton::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + (m_leading.isEmpty() ? 0 : 16) + (m_trailing.isEmpty() ? 0 : 16) + 4, 24};
}

// Replaces the QPushButton painting entirely, so the disabled colour and the focus mark exist only
// because they are drawn here. The focus mark is a line under the text alone, not under the
// symbols.
void AccentTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QColor colour = isEnabled() ? m_color(this) : QNColors::textDim(this);
    p.setPen(colour);
    qreal x = 2;
    if (!m_leading.isEmpty()) {
        SymbolIcons::paint(p, QRectF(x, height() / 2.0 - 6, 12, 12), m_leading, 11, colour);
        x += 16;
    }
    const int w = fontMetrics().horizontalAdvance(text());
    p.drawText(QRectF(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!m_trailing.isEmpty()) SymbolIcons::paint(p, QRectF(x + w + 4, height() / 2.0 - 5, 10, 10), m_trailing, 10, colour);
    if (hasFocus()) {
        p.setPen(QPen(colour, 1));
        p.drawLine(QPointF(x, height() - 3), QPointF(x + w, height() - 3));
    }
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_busy = new QNSpinner(14, 1.6, 50, this);
    m_icon = new QNSymbolButton(QStringLiteral("checkmark.circle.fill"), 13, QNSystemColors::green, this);
    // The icon is a button used as a picture: clicks pass through it and it takes no keyboard
    // focus.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setFocusPolicy(Qt::NoFocus);
    m_text = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted, this);
    m_text->setWordWrap(true);
    row->addWidget(m_busy, 0, Qt::AlignTop);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    set(Look::none, QString());
}

void StatusLine::set(Look look, const QString& text) {
    m_look = look;
    m_busy->setVisible(look == Look::busy);
    m_icon->setVisible(look == Look::passed || look == Look::failed);
    if (look == Look::passed || look == Look::failed) {
        // A symbol button keeps its colour token: the other status gets a fresh one.
        delete m_icon;
        // Slot 1 lies between the spinner and the text. Deleting the old icon removed it from the
        // layout, and its mouse and focus settings went with it, so both are set again on the new
        // one.
        m_icon = new QNSymbolButton(look == Look::passed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), 13,
                                    look == Look::passed ? QNSystemColors::green : QNSystemColors::red, this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_icon->setFocusPolicy(Qt::NoFocus);
        static_cast<QHBoxLayout*>(layout())->insertWidget(1, m_icon, 0, Qt::AlignTop);
    }
    m_text->setColor(look == Look::passed ? QNSystemColors::green : look == Look::failed ? QNSystemColors::red : QNColors::textMuted);
    m_text->setText(text);
    // A text with Look::none still shows, as a plain muted line. Only no look and no text together
    // hide the widget, which is how the constructor leaves it.
    setVisible(look != Look::none || !text.isEmpty());
}

QString StatusLine::text() const { return m_text->text(); }

ElidedText::ElidedText(const QString& text, const QFont& font, const QNColorToken& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Screen readers get the full text even while the painted one is shortened.
    setAccessibleName(text);
}

void ElidedText::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ElidedText::sizeHint() const { return {fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height()}; }
// Three ellipses wide, far below the full text, so a layout may squeeze the widget and
// paintEvent() shortens the text to whatever width is left.
QSize ElidedText::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()}; }

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_color(this));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

BareLineEdit::BareLineEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(QNFonts::system(12));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
}

void BareLineEdit::paintEvent(QPaintEvent* event) {
    // Colours are looked up on each paint, before the base class draws with the palette.
    qnSyncPalette(this, QPalette::Text, QNColors::text(this));
    qnSyncPalette(this, QPalette::PlaceholderText, QNColors::textMuted(this));
    QLineEdit::paintEvent(event);
}

QWidget* stackedColumn(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* w : widgets) column->addWidget(w);
    return box;
}

// The trailing stretch takes the spare width, so the control isn't pulled across the row.
QWidget* leadingRow(QWidget* control) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control);
    row->addStretch(1);
    return box;
}
