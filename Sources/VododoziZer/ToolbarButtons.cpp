/*
 * Paints the overlay's small controls by hand, each button 30 high, without keyboard focus and
 * drawn from its own fields. The state setters store a value and ask for a repaint only when it
 * changed, so an owner may call them on every update. A click changes none of that state: whoever
 * handles the clicked signal has to call the setter. Buttons with a caption use the same font and
 * margins for measuring and for drawing, so the two must be changed together.
 */
#include "VododoziZer/ToolbarButtons.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/MarksLayer.h"

#include <QPainter>
#include <QPainterPath>

namespace VododoziZer {

namespace OverlayColors {
QColor foreground() { return QColor::fromRgbF(0.95f, 0.95f, 0.95f); }
QColor errorRed() { return QColor::fromRgbF(1.0f, 0.58f, 0.57f); }
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
} // namespace OverlayColors

namespace {

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

} // namespace

ToolbarSymbolButton::ToolbarSymbolButton(const QString& symbol, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_kind(kind) {
    setFixedSize(30, 30);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void ToolbarSymbolButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void ToolbarSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::tool && m_selected) fillRounded(p, rect(), 7, OverlayColors::white(0.18));
    // The opacity has to be set before the symbol is painted, since it applies only to what the
    // painter draws afterwards.
    if (m_kind == Kind::icon && !isEnabled()) p.setOpacity(0.35);
    SymbolIcons::paint(p, rect(), m_symbol, m_kind == Kind::tool ? 14 : 13, OverlayColors::foreground());
}

ColorDotButton::ColorDotButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(30, 30);
    setFocusPolicy(Qt::NoFocus);
}

void ColorDotButton::setColor(MarkColor color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void ColorDotButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre is taken in floating point: a 30 × 30 QRect gives (14, 14) as its integer centre,
    // QRectF gives the true (15, 15).
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::stroke(m_color));
    p.drawEllipse(c, 7, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(OverlayColors::white(0.55), 1.5));
    // The pen is centred on the path, so radius 9.75 with a 1.5 pen covers 9 to 10.5 and leaves a
    // gap of 2 around the dot.
    p.drawEllipse(c, 10.5 - 0.75, 10.5 - 0.75); // the ring's outer edge 21 points across
}

SendToggleButton::SendToggleButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(30);
}

void SendToggleButton::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    update();
}

QSize SendToggleButton::sizeHint() const {
    const QFontMetrics metrics(QNFonts::system(13, QFont::DemiBold));
    // Left margin, plane, gap, caption, right margin: a caption 40 wide gives 79, and paintEvent
    // gets back 79 − 29 − 10 = 40 for it.
    return {10 + 13 + 6 + metrics.horizontalAdvance(text()) + 10, 30};
}

void SendToggleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRounded(p, rect(), 8, OverlayColors::white(m_open ? 0.22 : 0.1));
    SymbolIcons::paint(p, QRectF(10, 0, 13, height()), QStringLiteral("paperplane.fill"), 13, OverlayColors::foreground());
    p.setFont(QNFonts::system(13, QFont::DemiBold));
    p.setPen(OverlayColors::foreground());
    p.drawText(QRectF(10 + 13 + 6, 0, width() - 29 - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

FeedbackTextButton::FeedbackTextButton(const QString& text, Style style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setText(text);
    setFixedHeight(30);
    setFocusPolicy(Qt::NoFocus);
}

QColor FeedbackTextButton::labelColor() const {
    switch (m_style) {
    case Style::primary: return Palette::field();
    case Style::ghost: return OverlayColors::foreground();
    case Style::ghostDanger: return OverlayColors::errorRed();
    }
    // Every style returns above; this covers only a value outside the enum.
    return OverlayColors::foreground();
}

QSize FeedbackTextButton::sizeHint() const {
    // The extra 24 is the margin of 12 that paintEvent takes off on either side.
    return {QFontMetrics(QNFonts::system(13, QFont::DemiBold)).horizontalAdvance(text()) + 24, 30};
}

void FeedbackTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor background = m_style == Style::primary ? OverlayColors::foreground() : OverlayColors::white(isDown() ? 0.15 : 0.06);
    // Pressing fades the light primary background, while the ghost styles get a stronger one.
    if (m_style == Style::primary && isDown()) background.setAlphaF(0.8f);
    fillRounded(p, rect(), 8, background);
    p.setFont(QNFonts::system(13, QFont::DemiBold));
    p.setPen(labelColor());
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter, text());
}

ToolbarDivider::ToolbarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(7, 18); }

void ToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(3, 0, 1, 18), OverlayColors::white(0.12));
}

} // namespace VododoziZer
