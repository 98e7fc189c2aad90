#include "ApplicationLauncher/FocusPulseWindow.h"

#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QTimer>

QPointer<FocusPulseWindow> FocusPulseWindow::s_active;

namespace {
const QColor glow(255, 255, 255);
} // namespace

int FocusPulseWindow::bandWidth(QSize size) { return int(0.35 * std::min(size.width(), size.height())); }

FocusPulseWindow* FocusPulseWindow::activeWindow() { return s_active.data(); }

FocusPulseWindow::FocusPulseWindow(QRect frame, bool translucent)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint),
      m_translucent(translucent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame);
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // No compositor: show only the outer band where the glow is strong, the middle stays untouched.
        const int band = std::max(1, bandWidth(frame.size()) / 3);
        const QRect all(QPoint(0, 0), frame.size());
        setMask(QRegion(all).subtracted(QRegion(all.adjusted(band, band, -band, -band))));
    }
}

void FocusPulseWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), h = height();
    if (!m_translucent) {
        painter.fillRect(rect(), QColor(200, 215, 235));
        return;
    }
    const int b = bandWidth(size());
    if (b <= 0) return;
    // One gradient, opaque at the edge, half at 0.7 of the band, clear at its inner end; later bands over earlier.
    const auto band = [&](QRect clip, QPointF from, QPointF to) {
        QLinearGradient gradient(from, to);
        QColor half = glow, clear = glow;
        half.setAlphaF(0.5 * 0.6);
        clear.setAlphaF(0);
        QColor edge = glow;
        edge.setAlphaF(0.6);
        gradient.setColorAt(0.0, edge);
        gradient.setColorAt(0.7, half);
        gradient.setColorAt(1.0, clear);
        painter.save();
        painter.setClipRect(clip);
        painter.fillRect(clip, gradient);
        painter.restore();
    };
    band(QRect(0, 0, b, h), QPointF(0, 0), QPointF(b, 0));
    band(QRect(w - b, 0, b, h), QPointF(w, 0), QPointF(w - b, 0));
    band(QRect(0, h - b, w, b), QPointF(0, h), QPointF(0, h - b));
    band(QRect(0, 0, w, b), QPointF(0, 0), QPointF(0, b));
}

void FocusPulseWindow::pulse(QRect frame, double seconds) {
    if (s_active) {
        s_active->close();
        s_active = nullptr;
    }
    auto windowing = PlatformRegistry::shared().get<PanelWindowing>();
    const bool translucent = windowing && windowing->hasCompositor();
    auto* window = new FocusPulseWindow(frame, translucent);
    s_active = window;
    window->setWindowOpacity(1.0);
    window->show();
    window->raise();
    QPointer<FocusPulseWindow> weak(window);
    const int fadeMs = int(seconds * 1000);
    QTimer::singleShot(holdMs, window, [weak, fadeMs, translucent] {
        if (!weak) return;
        const auto finish = [weak] {
            if (!weak) return;
            if (s_active == weak) s_active = nullptr;
            weak->close();
        };
        if (!translucent) {
            QTimer::singleShot(fadeMs, weak.data(), finish);
            return;
        }
        auto* fade = new QPropertyAnimation(weak.data(), "windowOpacity", weak.data());
        fade->setDuration(fadeMs);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QPropertyAnimation::finished, weak.data(), finish);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
