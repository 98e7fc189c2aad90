/*
 * Draws live ink by polling the pointer, since the window lets input through and gets no mouse
 * events. Beginning a tool clears the points and starts the timer; a tick that finds the pointer
 * moved adds its place, rebuilds the window's mask and repaints. The ink's shape lies in the mask:
 * painting floods the window with colour and adds the laser's white core. Ending stops the timer
 * and hides the window.
 */
#include "ondel/Annotate/CaptureOverlay.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace ondel {

namespace {

constexpr int followMs = 16;
constexpr qsizetype laserTail = 12;
constexpr double laserRadius = 7;

} // namespace

CaptureOverlay::CaptureOverlay(const QRect& area, double penRadius) : m_radius(penRadius) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Annotate Ink"));
    setGeometry(area);
    m_timer.setInterval(followMs);
    connect(&m_timer, &QTimer::timeout, this, &CaptureOverlay::follow);
}

void CaptureOverlay::beginPen() {
    m_mode = Mode::pen;
    m_points.clear();
    m_timer.start();
    follow();
}

void CaptureOverlay::beginLaser() {
    m_mode = Mode::laser;
    m_points.clear();
    m_timer.start();
    follow();
}

void CaptureOverlay::end() {
    m_mode = Mode::none;
    m_timer.stop();
    m_points.clear();
    hide();
}

void CaptureOverlay::follow() {
    // Points are relative to the window: with the area at (1920, 0), a pointer at (2000, 50)
    // becomes (80, 50).
    const QPointF at = QPointF(QCursor::pos()) - QPointF(geometry().topLeft());
    // A resting pointer adds no point, so the laser's tail keeps its length until the pointer
    // moves again.
    if (!m_points.isEmpty() && m_points.constLast() == at) return;
    m_points.append(at);
    if (m_mode == Mode::laser && m_points.size() > laserTail) m_points.removeFirst();
    reshape();
}

void CaptureOverlay::reshape() {
    if (m_points.isEmpty()) return;
    QPainterPath line(m_points.first());
    for (qsizetype i = 1; i < m_points.size(); ++i) line.lineTo(m_points[i]);
    QPainterPath shape;
    if (m_mode == Mode::pen) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * m_radius);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        shape = stroker.createStroke(line);
        // A line of one point has no stroke; this circle makes a press without movement visible.
        shape.addEllipse(m_points.first(), m_radius, m_radius);
    } else {
        QPainterPathStroker stroker;
        stroker.setWidth(laserRadius);
        stroker.setCapStyle(Qt::RoundCap);
        shape = stroker.createStroke(line);
        shape.addEllipse(m_points.constLast(), laserRadius, laserRadius);
    }
    // Winding fill keeps the places where the line crosses itself solid. The mask is set before
    // show(), so the window does not appear as a full rectangle.
    setMask(QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));
    if (!isVisible()) show();
    raise();
    update();
}

void CaptureOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ink);
    if (m_mode == Mode::laser && !m_points.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(m_points.constLast(), laserRadius / 2.5, laserRadius / 2.5);
    }
}

} // namespace ondel
