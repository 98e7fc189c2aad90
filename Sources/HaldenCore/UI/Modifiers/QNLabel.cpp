/*
 * Shows plain text whose colour is resolved from its token at each paint, through a palette helper
 * that the kit's input fields use too. Setting a colour therefore only stores the token and asks
 * for a repaint.
 */
#include "HaldenCore/UI/Modifiers/QNLabel.h"

QNLabel::QNLabel(const QString& text, const QFont& font, const QNColorToken& color, QWidget* parent)
    : QLabel(parent), m_color(color) {
    setTextFormat(Qt::PlainText);
    // Inside buttons a label would otherwise inherit the button-text role.
    setForegroundRole(QPalette::WindowText);
    setText(text);
    setFont(font);
}

void QNLabel::setColor(const QNColorToken& color) {
    m_color = color;
    update();
}

// Holds a single answer: asking for widths 200, 200 and 180 measures twice. Any new setting that
// affects wrapping must join the key, or a stale height is returned.
int QNLabel::heightForWidth(int width) const {
    HeightKey key{width, text(), font(), wordWrap(), contentsMargins(), margin(), indent(), alignment()};
    if (m_height && m_height->first == key) return m_height->second;
    const int height = QLabel::heightForWidth(width);
    m_height = std::pair{std::move(key), height};
    return height;
}

void QNLabel::paintEvent(QPaintEvent* event) {
    qnSyncPalette(this, QPalette::WindowText, m_color(this));
    QLabel::paintEvent(event);
}

void qnSyncPalette(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    if (widget->palette().color(role) == color) return;
    QPalette p = widget->palette();
    // This sets the role for the active, inactive and disabled groups alike; the other roles stay
    // as they were.
    p.setColor(role, color);
    widget->setPalette(p);
}
