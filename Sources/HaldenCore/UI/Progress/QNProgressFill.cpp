/*
 * Maps work done to a fill fraction and paints such a fraction as a tinted bar with a bright edge.
 * The widget keeps progress as given and limits it only when measuring the fill, so the edge band
 * can still tell when 1 is reached.
 */
#include "HaldenCore/UI/Progress/QNProgressFill.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace QNProgressCurve {

double fraction(double done, double expected) {
    // Written as a negation so that NaN counts as nothing expected; the check on the ratio below
    // treats NaN and negative amounts the same way.
    if (!(expected > 0)) return 0;
    double r = done / expected;
    if (!(r >= 0)) r = 0;
    constexpr double knee = 0.85;
    if (r <= knee) return r;
    const double t = 1.0 - knee;
    // The curve leaves the knee with slope 1, so the bar slows without a jump. Reaching the
    // expected amount gives about 0.945; twice the amount hits the cap of 0.999.
    return std::min(0.999, knee + t * (1.0 - std::exp(-(r - knee) / t)));
}

} // namespace QNProgressCurve

QNProgressFill::QNProgressFill(double progress, const QNColorToken& tint, QWidget* parent)
    : QWidget(parent), m_progress(progress), m_tint(tint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QNProgressFill::setProgress(double progress) {
    m_progress = progress;
    update();
}

void QNProgressFill::setTint(const QNColorToken& tint) {
    m_tint = tint;
    update();
}

qreal QNProgressFill::fillWidth(qreal width) const {
    // std::clamp would pass NaN through, so it is caught first.
    const double p = std::isnan(m_progress) ? 0.0 : std::clamp(m_progress, 0.0, 1.0);
    return p * width;
}

void QNProgressFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor tint = m_tint(this);
    auto at = [&tint](qreal opacity) {
        QColor c = tint;
        // Opacity scales the tint's own alpha, so a translucent tint stays translucent.
        c.setAlphaF(float(tint.alphaF() * opacity));
        return c;
    };
    const qreal w = fillWidth(width());
    const qreal h = height();
    if (w > 0) {
        QLinearGradient fill(0, 0, w, 0);
        fill.setColorAt(0, at(0.04));
        fill.setColorAt(1, at(0.26));
        p.fillRect(QRectF(0, 0, w, h), fill);
    }
    if (!isEdgeBandShown()) return;
    // The band ends at the fill's trailing edge and may reach past the leading edge of the view.
    const qreal bandRight = w;
    // With the fill ending at 100, the bar covers 98.5 to 100 and the glow 84.5 to 98.5.
    const QRectF bar(bandRight - bandBarWidth, 0, bandBarWidth, h);
    const QRectF glow(bar.left() - bandGradientWidth, 0, bandGradientWidth, h);
    QLinearGradient band(glow.left(), 0, glow.right(), 0);
    band.setColorAt(0, at(0));
    band.setColorAt(1, at(0.35));
    p.fillRect(glow, band);
    p.fillRect(bar, at(0.75));
}
