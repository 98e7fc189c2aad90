/*
 * Paints a small capsule-shaped overlay that shows either a level meter or a spinner, chosen by
 * one flag. In the meter state, repaints come from level changes; in the spinner state, a timer
 * drives them and the angle is taken from a running clock, so a late frame does not slow the
 * rotation.
 */
#include "ondel/PillWindow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ondel {

namespace {

QPainterPath capsule(const QRectF& rect) {
    const qreal radius = rect.height() / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

constexpr int meterBars = 7;

} // namespace

PillWindow::PillWindow(QWidget* parent) : QWidget(parent) {
    // Together with the attributes below, these flags keep keyboard focus and clicks with the
    // window the user is working in.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Dictation"));
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void PillWindow::showRecording() {
    m_working = false;
    m_frames.stop();
    update();
}

void PillWindow::showWorking() {
    m_working = true;
    m_frames.start();
    update();
}

void PillWindow::setLevel(double level) {
    // Compared with the last accepted level, so slow drift still adds up: from 0.500, a level of
    // 0.508 is ignored but 0.512 is taken.
    if (std::abs(level - m_level) < 0.01) return;
    m_level = level;
    if (!m_working) update();
}

void PillWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMask(QRegion(capsule(QRectF(rect())).toFillPolygon().toPolygon()));
}

void PillWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.fillPath(capsule(bounds), QColor::fromRgbF(0.06f, 0.06f, 0.07f));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Inset by half the pen's width, so the outline is not cut off by the mask.
    p.drawPath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QPointF centre = bounds.center();
    if (m_working) {
        // A quarter-turn arc going round once a second.
        const qreal radius = 7;
        const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        p.setPen(QPen(QColor(255, 255, 255, 60), 2.2));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign turns it
        // clockwise: 250 ms gives -90 degrees, or -1440.
        const int start = int(-(m_clock.elapsed() % 1000) * 360 / 1000) * 16;
        p.drawArc(ring, start, 100 * 16);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor);
    p.drawEllipse(QPointF(16, centre.y()), 4.5, 4.5);
    // Bars from the middle out: the louder, the more and the taller.
    const qreal left = 30, gap = 2.5, width = 4, tallest = bounds.height() - 12;
    for (int i = 0; i < meterBars; ++i) {
        // Runs from 0 at the middle bar to 1 at the outer ones. With tallest 24 and level 1, the
        // middle bar is 24 high and the outer ones 24 * 0.45 = 10.8; in silence each keeps the
        // minimum of 3.
        const qreal fromMiddle = std::abs(i - (meterBars - 1) / 2.0) / ((meterBars - 1) / 2.0);
        const qreal height = std::max(3.0, tallest * m_level * (1.0 - 0.55 * fromMiddle));
        const QRectF bar(left + i * (width + gap), centre.y() - height / 2, width, height);
        p.setBrush(QColor(255, 255, 255, m_level > 0.02 ? 230 : 110));
        p.drawRoundedRect(bar, 2, 2);
    }
}

} // namespace ondel
