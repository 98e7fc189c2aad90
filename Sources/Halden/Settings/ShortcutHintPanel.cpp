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
        // Without a compositor the corners outside the rounded card would show black.
        setMask(QRegion(QNPaint::roundedRect(QRectF(rect()), 8).toFillPolygon().toPolygon()));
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

QPoint position(const QRect& field, const QSize& size, const QRect& workArea) {
    // Above the field: the line under it is where a refused combination says why.
    int y = field.top() - gap - size.height();
    if (y < workArea.top()) y = field.bottom() + 1 + gap;
    int x = field.right() + 1 - size.width();
    x = std::clamp(x, workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width()));
    y = std::clamp(y, workArea.top(), std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    return {x, y};
}

void show(const QWidget* field) {
    if (currentPanel) currentPanel->close();
    auto* panel = new HintWindow;
    if (field) {
        const QRect global(field->mapToGlobal(QPoint(0, 0)), field->size());
        QScreen* screen = QGuiApplication::screenAt(global.center());
        if (!screen) screen = field->screen();
        if (screen) panel->move(position(global, panel->size(), screen->availableGeometry()));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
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
