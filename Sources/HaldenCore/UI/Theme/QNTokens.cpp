/*
 * Turns colour tokens, chart colours, motion curves and font sizes into the Qt values that
 * painting code uses. A token resolves through the appearance AppearanceService reports for the
 * given view, so it stores no resolved colour and follows a change at the next paint. Chart
 * colours go the same way and then get their own opacity. The animations are built once, on first
 * use, and handed out by reference.
 */
#include "HaldenCore/UI/Theme/QNTokens.h"

#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

QColor QNColorToken::resolve(QNAppearance appearance) const {
    const QNThemePalette& p = resolvedPalette(appearance);
    switch (m_kind) {
    case Kind::palette:
        // Only this kind carries a member pointer; the others leave it null, so it must not be
        // read outside this case.
        return qnColor(p.*m_field);
    case Kind::whiteBlack:
        return p.isDark ? QColor::fromRgbF(1, 1, 1, float(m_darkAlpha)) : QColor::fromRgbF(0, 0, 0, float(m_lightAlpha));
    case Kind::accentAlpha:
        return qnColor(p.accent, p.isDark ? m_darkAlpha : m_lightAlpha);
    case Kind::fixed:
        // Keeps the alpha byte, which qnColor would drop; both stored values are equal, so either
        // would do.
        return QColor::fromRgba(m_dark);
    case Kind::pair:
        return qnColor(p.isDark ? m_dark : m_light);
    }
    return {};
}

QColor QNColorToken::resolve(const QWidget* view) const { return resolve(AppearanceService::shared().appearanceFor(view)); }

namespace QNChartPalette {

QColor color(int index, const QWidget* view) {
    struct Entry {
        QNColorToken color;
        qreal opacity;
    };
    static constexpr Entry entries[size] = {
        {QNSystemColors::blue, 0.75},  {QNSystemColors::orange, 0.75}, {QNSystemColors::green, 0.75},
        {QNSystemColors::purple, 0.75}, {QNSystemColors::pink, 0.70},  {QNSystemColors::teal, 0.75},
        {QNSystemColors::indigo, 0.75}, {QNSystemColors::brown, 0.75}, {QNSystemColors::gray, 0.75},
        {QNSystemColors::yellow, 0.65}, {QNSystemColors::mint, 0.75},  {QNSystemColors::cyan, 0.75},
    };
    // The second modulo keeps negative indexes in range: -1 becomes 11 (cyan), 12 becomes 0
    // (blue).
    const Entry& e = entries[((index % size) + size) % size];
    QColor c = e.color.resolve(view);
    c.setAlphaF(float(e.opacity));
    return c;
}

QLinearGradient gradient(const QColor& color, const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    QColor top = color.lighter(118);
    top.setAlpha(color.alpha());
    g.setColorAt(0, top);
    g.setColorAt(1, color);
    return g;
}

} // namespace QNChartPalette

namespace QNMotion {

namespace {
constexpr qreal springResponse = 0.3;
constexpr qreal springDamping = 0.85;
const qreal springOmega = 2 * M_PI / springResponse;
// Time until the spring's envelope falls below 0.1 %.
const qreal springSettle = std::log(1000.0) / (springDamping * springOmega);
} // namespace

// Underdamped step response; wd stays real and non-zero only while the damping is below 1. It
// passes the target by about 0.6 % near t = 0.73 before settling, and the end checks make it land
// on exactly 1.
qreal springProgress(qreal t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const qreal time = t * springSettle;
    const qreal zw = springDamping * springOmega;
    const qreal wd = springOmega * std::sqrt(1 - springDamping * springDamping);
    return 1 - std::exp(-zw * time) * (std::cos(wd * time) + zw / wd * std::sin(wd * time));
}

const QNAnimation& disclosure() {
    static const QNAnimation a = [] {
        QEasingCurve c;
        c.setCustomType(springProgress);
        // ln(1000) / (0.85 × 20.94) is about 0.388 s, so 388 ms.
        return QNAnimation{int(std::lround(springSettle * 1000)), c};
    }();
    return a;
}
const QNAnimation& reveal() {
    static const QNAnimation a{200, QEasingCurve::OutCubic};
    return a;
}
const QNAnimation& select() {
    static const QNAnimation a{150, QEasingCurve::OutCubic};
    return a;
}
const QNAnimation& page() {
    static const QNAnimation a{220, QEasingCurve::OutCubic};
    return a;
}
const QNAnimation& preview() {
    static const QNAnimation a{1600, QEasingCurve::Linear};
    return a;
}
QNTransition revealTransition() { return {true, {}, true}; }
QNTransition pageTransition() { return {false, {24, 0}, true}; }

} // namespace QNMotion

namespace QNFonts {

QFont system(qreal size, QFont::Weight weight) {
    QFont f = QGuiApplication::font();
    // Pixel sizes are whole numbers, so 12.5 becomes 13.
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

QFont monospaced(qreal size, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

} // namespace QNFonts
