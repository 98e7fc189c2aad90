#include "Halden/Settings/ShortcutHintPanel.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

namespace {

class HintWindow : public QWidget {
public:
    HintWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setFont(QNFonts::system(12, QFont::Medium));
        const QFontMetrics fm(font());
        resize(fm.horizontalAdvance(QString::fromUtf8(ShortcutHintPanel::text)) + 32, fm.height() + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, QNColors::bg(this));
        p.setPen(QNColors::glassBorder(this));
        p.drawPath(shape);
        p.setFont(font());
        p.setPen(QNColors::textMuted(this));
        p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(ShortcutHintPanel::text));
    }
};

QPointer<QWidget> currentPanel;

} // namespace

namespace ShortcutHintPanel {

void show() {
    if (currentPanel) currentPanel->close();
    auto* panel = new HintWindow;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        panel->move(area.center().x() - panel->width() / 2, area.bottom() + 1 - 40 - panel->height());
    }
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
    currentPanel = nullptr;
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(150);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QAbstractAnimation::finished, panel, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* current() { return currentPanel; }

} // namespace ShortcutHintPanel
