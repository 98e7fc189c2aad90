/*
 * Builds a frameless window that stays on top and announces a finished timer on a rounded card
 * with a single button. A click on the button or Return runs the callback given to the
 * constructor; the panel does not close itself. The window is larger than the card by a
 * transparent margin, and card() gives painting and masking the same rectangle. Placing the window
 * is a separate call, placeOnScreen.
 */
#include "Halden/Settings/AlarmPanel.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HaldenCore/UI/Windows/WorkArea.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The Stop Alarm button: accent fill, full accent only while hovered.
class StopButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QNColors::accent.resolve(this);
        // An opaque accent is drawn at 0.85 until the mouse is over the button.
        if (!underMouse()) fill.setAlphaF(fill.alphaF() * 0.85);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 10, 10);
        p.setPen(QNColors::textSelected.resolve(this));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // The fill depends on underMouse, so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent* e) override { QPushButton::enterEvent(e); update(); }
    void leaveEvent(QEvent* e) override { QPushButton::leaveEvent(e); update(); }
};
} // namespace

AlarmPanel::AlarmPanel(const QString& label, std::function<void()> onStop, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_label(label) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Timer Complete"));
    auto* layout = new QVBoxLayout(this);
    // The margin lies outside the card, so the content keeps 28 from the card's edge, and 24 at
    // the bottom.
    layout->setContentsMargins(margin + 28, margin + 28, margin + 28, margin + 24);
    layout->setSpacing(20);

    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("timer"), 36, QNColors::textMuted.resolve(this), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* title = new QLabel(label, this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the colour's alpha, which the plain name would drop.
    title->setStyleSheet(QStringLiteral("color: %1").arg(QNColors::text.resolve(this).name(QColor::HexArgb)));
    auto* subtitle = new QLabel(QStringLiteral("Timer Complete"), this);
    QFont subtitleFont = subtitle->font();
    subtitleFont.setPointSizeF(13);
    subtitle->setFont(subtitleFont);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: %1").arg(QNColors::textMuted.resolve(this).name(QColor::HexArgb)));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts);

    m_stop = new StopButton(QStringLiteral("Stop Alarm"), this);
    QFont buttonFont = m_stop->font();
    buttonFont.setPointSizeF(14);
    buttonFont.setWeight(QFont::Medium);
    m_stop->setFont(buttonFont);
    m_stop->setMinimumHeight(QFontMetrics(buttonFont).height() + 20);
    // These let the button answer Return while it has the focus. The panel is no QDialog, so
    // keyPressEvent handles a Return that reaches the panel itself.
    m_stop->setDefault(true);
    m_stop->setAutoDefault(true);
    m_stop->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [onStop = std::move(onStop)] { if (onStop) onStop(); });

    // The card is 300 wide; a margin of 20 would make the window 340. The width is fixed before
    // adjustSize, which then fits the height to it.
    setFixedWidth(300 + 2 * margin);
    adjustSize();
}

void AlarmPanel::placeOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The larger of hint and current size, in case the window has not yet grown to its hint.
    const QSize size = sizeHint().expandedTo(this->size());
    // Centred across and 100 above the middle: in an area of 1920 by 1040 at the origin, whose
    // centre is 959, 519, a panel of 340 by 240 goes to 789, 299. In a low area y can fall below
    // the top, hence keepInside.
    const QRect frame(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2 - 100, size.width(), size.height());
    move(WorkArea::keepInside(frame, area).topLeft());
}

QRectF AlarmPanel::card() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

void AlarmPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QNColors::glassBorder.resolve(this), 1));
    p.setBrush(QNColors::bg.resolve(this));
    p.drawRoundedRect(card().adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius); // the border inside the shape
}

// The mask is made from the current size, so it has to be set again at each resize. It also keeps
// mouse clicks on the transparent margin from reaching the panel.
void AlarmPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor the transparent margin and corners would be black: the window is cut to the card.
    setMask(QRegion(QNPaint::roundedRect(card(), cornerRadius).toFillPolygon().toPolygon()));
}

// Return stops the alarm, as the panel's default action.
void AlarmPanel::keyPressEvent(QKeyEvent* event) {
    // Key_Enter is the one on the keypad. Going through click() keeps one path to the callback,
    // and other keys take the default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_stop->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
