/*
 * Computes the scale and opacity of the card's opening and closing motions and paints a snapshot
 * of the card with them. start() notes a kind and a time, frame() turns the time since then into a
 * Frame, and the overlay takes that frame and repaints. No timer runs here: the caller asks for
 * frames and must use one clock for both calls.
 */
#include "CommandPalette/PaletteTransition.h"

#include <QPainter>

#include <cmath>

// The closed solution of a damped spring, so frames may be asked for at uneven times. The
// constants give a natural frequency of about 17.7 and a damping ratio of about 0.56, hence the
// oscillating branch and the overshoot.
qreal PaletteTransition::springProgress(qreal t) {
    if (t <= 0) return 0;
    const qreal w0 = std::sqrt(stiffness / mass);
    const qreal zeta = damping / (2 * std::sqrt(stiffness * mass));
    if (zeta >= 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    const qreal wd = w0 * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

// Needs a damping ratio below 1, since it divides by the root of 1 minus its square. The present
// constants give ln(1211) / 10, about 0.71 s.
qreal PaletteTransition::settlingSeconds() {
    const qreal w0 = std::sqrt(stiffness / mass);
    const qreal zeta = damping / (2 * std::sqrt(stiffness * mass));
    // The envelope of the oscillation falls below a thousandth of the travel.
    const qreal envelope = std::sqrt(1 + std::pow(zeta / std::sqrt(1 - zeta * zeta), 2));
    return std::log(1000 * envelope) / (zeta * w0);
}

PaletteTransition::Frame PaletteTransition::bounceInFrame(qreal t) {
    if (t >= settlingSeconds()) return {};
    return {startScaleX + (1 - startScaleX) * springProgress(t), 1, 1};
}

// Halfway, at 0.06 s, the eased part is 0.75, so the scale is 1.0225 and the opacity 0.5.
PaletteTransition::Frame PaletteTransition::dismissFrame(qreal t) {
    const qreal x = std::clamp(t / dismissSeconds, 0.0, 1.0);
    const qreal eased = 1 - (1 - x) * (1 - x); // ease-out
    const qreal scale = 1 + (dismissScale - 1) * eased;
    return {scale, scale, 1 - x};
}

void PaletteTransition::start(Kind kind, qreal now) {
    m_kind = kind;
    m_start = now;
}

PaletteTransition::Frame PaletteTransition::frame(qreal now) {
    const qreal t = now - m_start;
    switch (m_kind) {
    case Kind::none: return {};
    case Kind::bounceIn:
        // The kind is cleared before the return, so this call still delivers the final frame while
        // isRunning() already says no.
        if (t >= settlingSeconds()) m_kind = Kind::none;
        return bounceInFrame(t);
    case Kind::dismiss:
        if (t >= dismissSeconds) m_kind = Kind::none;
        return dismissFrame(t);
    }
    return {};
}

PaletteTransitionOverlay::PaletteTransitionOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent); // paints every pixel it covers (transparent ones included)
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void PaletteTransitionOverlay::setSnapshot(const QPixmap& snapshot) {
    m_snapshot = snapshot;
    update();
}

void PaletteTransitionOverlay::setFrame(const PaletteTransition::Frame& frame) {
    if (frame == m_frame) return;
    m_frame = frame;
    update();
}

QRectF PaletteTransitionOverlay::scaledCard(const QRectF& card, const PaletteTransition::Frame& frame) {
    const QPointF c = card.center();
    const qreal w = card.width() * frame.scaleX, h = card.height() * frame.scaleY;
    return {c.x() - w / 2, c.y() - h / 2, w, h};
}

void PaletteTransitionOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent); // the card underneath does not show through
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_snapshot.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(m_frame.opacity);
    // The snapshot's size is in device pixels and the target in logical ones: 1200 pixels at ratio
    // 2 cover 600.
    const QRectF whole(QPointF(0, 0), QSizeF(m_snapshot.size()) / m_snapshot.devicePixelRatio());
    p.drawPixmap(scaledCard(whole, m_frame), m_snapshot, QRectF(m_snapshot.rect()));
}
