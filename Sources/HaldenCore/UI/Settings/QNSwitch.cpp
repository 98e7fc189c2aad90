/*
 * Draws an on/off switch whose knob position runs from 0 (off) to 1 (on), taken from the animation
 * while it runs and from the checked state otherwise. A click goes through nextCheckState, which
 * starts a slide, while a state set from code jumps straight to its end in checkStateSet.
 */
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QPainter>
#include <QVariantAnimation>

QNSwitch::QNSwitch(QWidget* parent) : QAbstractButton(parent), m_knob(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knob->setDuration(QNMotion::select().durationMs);
    m_knob->setEasingCurve(QNMotion::select().curve);
    m_knob->setStartValue(0.0);
    m_knob->setEndValue(0.0);
    connect(m_knob, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void QNSwitch::checkStateSet() {
    // Set from outside: no animation.
    m_knob->stop();
    m_knob->setStartValue(isChecked() ? 1.0 : 0.0);
    m_knob->setEndValue(isChecked() ? 1.0 : 0.0);
    update();
}

void QNSwitch::nextCheckState() {
    // Read before the base class flips the state, since at rest isChecked() must still give the
    // old side. A click in mid-slide starts from the knob's current place: reversing at 0.4 runs
    // from 0.4 back to 0.
    const qreal from = m_knob->state() == QAbstractAnimation::Running ? m_knob->currentValue().toReal() : (isChecked() ? 1.0 : 0.0);
    QAbstractButton::nextCheckState();
    m_knob->stop();
    m_knob->setStartValue(from);
    m_knob->setEndValue(isChecked() ? 1.0 : 0.0);
    m_knob->start();
}

void QNSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_knob->state() == QAbstractAnimation::Running ? m_knob->currentValue().toReal() : (isChecked() ? 1.0 : 0.0);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QNPaint::mix(QNColors::selectedGlass(this), QNColors::accent(this), t);
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
    QNPaint::fill(p, QNPaint::capsule(track), fill);
    QNPaint::strokeInside(p, track, track.height() / 2, QNColors::glassBorder(this), 0.5);
    const qreal d = track.height() - 4;
    // At 36 x 20 the track is 35 x 19, d is 15, and x runs from 2.5 (off) to 18.5 (on).
    const qreal x = track.left() + 2 + (track.width() - 4 - d) * t;
    const QRectF knob(x, track.top() + 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
    p.drawEllipse(knob.translated(0, 0.6));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}
