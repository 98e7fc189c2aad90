/*
 * Turns an arc by advancing an angle from a timer that runs only between show and hide events, so
 * a hidden spinner causes no wake-ups. The angle survives hiding, and the arc resumes where it
 * stopped.
 */
#include "HaldenCore/UI/Progress/QNSpinner.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>

QNSpinner::QNSpinner(int size, qreal lineWidth, int stepMs, QWidget* parent)
    : QWidget(parent), m_size(size), m_lineWidth(lineWidth) {
    setFixedSize(size, size);
    m_timer.setInterval(stepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void QNSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QNColors::textMuted(this), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // makes the ring turn clockwise.
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
}

void QNSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void QNSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}
