#include "HaldenCore/UI/Theme/QNTokens.h"

#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

QColor QNColorToken::resolve(QNAppearance appearance) const {
    const QNThemePalette& p = resolvedPalette(appearance);
    switch (m_kind) {
    case Kind::palette:
        return qnColor(p.*m_field);
    case Kind::whiteBlack:
        return p.isDark ? QColor::fromRgbF(1, 1, 1, float(m_darkAlpha)) : QColor::fromRgbF(0, 0, 0, float(m_lightAlpha));
    case Kind::accentAlpha:
        return qnColor(p.accent, p.isDark ? m_darkAlpha : m_lightAlpha);
    case Kind::fixed:
        return QColor::fromRgba(m_dark);
    case Kind::pair:
        return qnColor(p.isDark ? m_dark : m_light);
    }
    return {};
}

QColor QNColorToken::resolve(const QWidget* view) const { return resolve(AppearanceService::shared().appearanceFor(view)); }

namespace QNMotion {

namespace {
constexpr qreal springResponse = 0.3;
constexpr qreal springDamping = 0.85;
const qreal springOmega = 2 * M_PI / springResponse;
// Time until the spring's envelope falls below 0.1 %.
const qreal springSettle = std::log(1000.0) / (springDamping * springOmega);
} // namespace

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
