/*
 * Shows the key hint for a recording shortcut field as a small translucent window that fades in
 * and out. show() closes the panel still held in currentPanel, builds a HintWindow, has position()
 * place it against the field's screen, and starts the fade. hide() lets go of the panel first and
 * then fades it, so at most one panel is current while an older one may still be fading. The
 * windows have no parent and free themselves on close.
 */
#include "Halden/Settings/ShortcutHintPanel.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

class HintWindow : public QWidget {
public:
    explicit HintWindow(const char* text)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput),
          m_text(QString::fromUtf8(text)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setFont(QNFonts::system(12, QFont::Medium));
        setAccessibleName(m_text);
        const QFontMetrics fm(font());
        // Leaves 16 px of room left and right of the text and 10 px above and below.
        resize(fm.horizontalAdvance(m_text) + 32, fm.height() + 20);
        // Without a compositor the corners outside the rounded card would show black.
        setMask(QRegion(QNPaint::roundedRect(QRectF(rect()), 8).toFillPolygon().toPolygon()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the one-pixel border stroke inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, QNColors::bg(this));
        p.setPen(QNColors::glassBorder(this));
        p.drawPath(shape);
        p.setFont(font());
        p.setPen(QNColors::textMuted(this));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// A QPointer, because the panel deletes itself on close and this must then read as null.
QPointer<QWidget> currentPanel;

} // namespace

namespace ShortcutHintPanel {

// With a field at top 100, 28 high, and a panel 30 high, above is 100 - 6 - 30 = 64 and below is
// 127 + 1 + 6 = 134. If the work area starts at 80, Side::above flips to 134. The +1 terms are
// there because QRect's right() and bottom() are the last pixel inside.
QPoint position(const QRect& field, const QSize& size, const QRect& workArea, Side side, const QRect& window) {
    const int above = field.top() - gap - size.height(), below = field.bottom() + 1 + gap;
    int y = side == Side::above ? above : below;
    if (side == Side::above && y < workArea.top()) y = below;
    if (side == Side::below && y + size.height() > workArea.bottom() + 1) y = above;
    int x = field.right() + 1 - size.width();
    if (!window.isNull() && x < window.left()) x = field.left();
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // requires; a panel wider than the work area then starts at its left edge.
    x = std::clamp(x, workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width()));
    y = std::clamp(y, workArea.top(), std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    return {x, y};
}

void show(const QWidget* field, Side side, const char* text) {
    if (currentPanel) currentPanel->close();
    auto* panel = new HintWindow(text);
    if (field) {
        const QRect global(field->mapToGlobal(QPoint(0, 0)), field->size());
        QScreen* screen = QGuiApplication::screenAt(global.center());
        if (!screen) screen = field->screen();
        const QRect window = field->window()->frameGeometry();
        if (screen) panel->move(position(global, panel->size(), screen->availableGeometry(), side, window));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        panel->move(area.center().x() - panel->width() / 2, area.bottom() + 1 - 40 - panel->height());
    }
    // Transparent before show(), so the panel doesn't flash at full opacity ahead of the fade.
    panel->setWindowOpacity(0);
    panel->show();
    currentPanel = panel;
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(120);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void hide() {
    if (!currentPanel) return;
    QWidget* panel = currentPanel;
    // Cleared before the fade ends, so current() is null at once and a show() meanwhile leaves the
    // fading panel alone.
    currentPanel = nullptr;
    // No start value is set, so the fade starts from the present opacity, even partway through the
    // fade-in.
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(150);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QAbstractAnimation::finished, panel, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* current() { return currentPanel; }

} // namespace ShortcutHintPanel
