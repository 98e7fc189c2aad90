#pragma once

#include "HaldenCore/UI/Theme/QNTheme.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QLinearGradient>
#include <QPointF>

class QWidget;

// A colour that resolves to its dark or light value each time it is drawn.
class QNColorToken {
public:
    enum class Kind { palette, whiteBlack, accentAlpha, fixed, pair };

    // Palette field at alpha 1.
    static constexpr QNColorToken palette(quint32 QNThemePalette::*field) { return {Kind::palette, field, 0, 0, 0, 0}; }
    // Opaque white at `darkAlpha` in the dark appearance, black at `lightAlpha` in the light one.
    static constexpr QNColorToken whiteBlack(qreal darkAlpha, qreal lightAlpha) {
        return {Kind::whiteBlack, nullptr, darkAlpha, lightAlpha, 0, 0};
    }
    // The palette's accent with an alpha per appearance.
    static constexpr QNColorToken accentAlpha(qreal darkAlpha, qreal lightAlpha) {
        return {Kind::accentAlpha, nullptr, darkAlpha, lightAlpha, 0, 0};
    }
    // The same 0xAARRGGBB colour in both appearances.
    static constexpr QNColorToken fixed(quint32 argb) { return {Kind::fixed, nullptr, 0, 0, argb, argb}; }
    // One opaque 0xRRGGBB colour per appearance.
    static constexpr QNColorToken pair(quint32 darkRgb, quint32 lightRgb) {
        return {Kind::pair, nullptr, 0, 0, darkRgb, lightRgb};
    }

    QColor resolve(QNAppearance appearance) const;
    // Resolved for the appearance in effect where `view` draws.
    QColor resolve(const QWidget* view) const;
    QColor operator()(const QWidget* view) const { return resolve(view); }

private:
    constexpr QNColorToken(Kind kind, quint32 QNThemePalette::*field, qreal darkAlpha, qreal lightAlpha, quint32 dark,
                           quint32 light)
        : m_kind(kind), m_field(field), m_darkAlpha(darkAlpha), m_lightAlpha(lightAlpha), m_dark(dark), m_light(light) {}

    Kind m_kind;
    quint32 QNThemePalette::*m_field;
    qreal m_darkAlpha;
    qreal m_lightAlpha;
    quint32 m_dark;
    quint32 m_light;
};

// Colour tokens. The *NS twins are the same colours for views that paint outside the kit's components.
namespace QNColors {
inline constexpr QNColorToken bg = QNColorToken::palette(&QNThemePalette::bg);
inline constexpr QNColorToken text = QNColorToken::palette(&QNThemePalette::text);
inline constexpr QNColorToken textMuted = QNColorToken::palette(&QNThemePalette::textMuted);
inline constexpr QNColorToken textDim = QNColorToken::palette(&QNThemePalette::textDim);
inline constexpr QNColorToken textSelected = QNColorToken::fixed(0xFFFFFFFF);
inline constexpr QNColorToken accent = QNColorToken::palette(&QNThemePalette::accent);
inline constexpr QNColorToken gradient1 = QNColorToken::palette(&QNThemePalette::accent);
inline constexpr QNColorToken gradient2 = QNColorToken::palette(&QNThemePalette::gradient2);
inline constexpr QNColorToken gradient3 = QNColorToken::palette(&QNThemePalette::gradient3);
inline constexpr QNColorToken accentGlow = QNColorToken::accentAlpha(0.30, 0.20);
inline constexpr QNColorToken accentSoft = QNColorToken::accentAlpha(0.15, 0.10);
inline constexpr QNColorToken highlightRow = QNColorToken::accentAlpha(0.12, 0.10);
inline constexpr QNColorToken surface = QNColorToken::whiteBlack(0.04, 0.03);
inline constexpr QNColorToken surfaceHover = QNColorToken::whiteBlack(0.07, 0.05);
inline constexpr QNColorToken glass = QNColorToken::whiteBlack(0.06, 0.03);
inline constexpr QNColorToken glassBorder = QNColorToken::whiteBlack(0.10, 0.07);
inline constexpr QNColorToken glassHighlight = QNColorToken::whiteBlack(0.15, 0.10);
inline constexpr QNColorToken panelBorder = QNColorToken::whiteBlack(0.04, 0.04);
inline constexpr QNColorToken selectedGlass = QNColorToken::whiteBlack(0.12, 0.08);
inline constexpr QNColorToken selectedBorder = QNColorToken::whiteBlack(0.18, 0.12);
inline constexpr QNColorToken bgNS = bg;
inline constexpr QNColorToken accentNS = accent;
inline constexpr QNColorToken textNS = text;
inline constexpr QNColorToken textMutedNS = textMuted;
inline constexpr QNColorToken glassNS = glass;
inline constexpr QNColorToken glassBorderNS = glassBorder;
} // namespace QNColors

// The desktop's standard status colours (not theme tokens), per appearance.
namespace QNSystemColors {
inline constexpr QNColorToken red = QNColorToken::pair(0xFF453A, 0xFF3B30);
inline constexpr QNColorToken green = QNColorToken::pair(0x30D158, 0x34C759);
inline constexpr QNColorToken orange = QNColorToken::pair(0xFF9F0A, 0xFF9500);
inline constexpr QNColorToken blue = QNColorToken::pair(0x0A84FF, 0x007AFF);
inline constexpr QNColorToken purple = QNColorToken::pair(0xBF5AF2, 0xAF52DE);
inline constexpr QNColorToken pink = QNColorToken::pair(0xFF375F, 0xFF2D55);
inline constexpr QNColorToken teal = QNColorToken::pair(0x40C8E0, 0x30B0C7);
inline constexpr QNColorToken indigo = QNColorToken::pair(0x5E5CE6, 0x5856D6);
inline constexpr QNColorToken brown = QNColorToken::pair(0xAC8E68, 0xA2845E);
inline constexpr QNColorToken gray = QNColorToken::pair(0x98989D, 0x8E8E93);
inline constexpr QNColorToken yellow = QNColorToken::pair(0xFFD60A, 0xFFCC00);
inline constexpr QNColorToken mint = QNColorToken::pair(0x66D4CF, 0x00C7BE);
inline constexpr QNColorToken cyan = QNColorToken::pair(0x64D2FF, 0x32ADE6);
} // namespace QNSystemColors

// The colours of charts: twelve standard colours at their chart opacities; the entry at position i of a list
// takes colour i modulo 12.
namespace QNChartPalette {
inline constexpr int size = 12;
QColor color(int index, const QWidget* view);
// The colour's gradient form for filled shapes: a touch lighter at the top of `rect`.
QLinearGradient gradient(const QColor& color, const QRectF& rect);
} // namespace QNChartPalette

// Sizes in points (Qt logical pixels).
namespace QNLayout {
inline constexpr qreal cornerRadius = 16;
inline constexpr qreal cornerRadiusSm = 10;
inline constexpr qreal panelCornerRadius = 30;
inline constexpr qreal selectionCornerRadius = 18;
inline constexpr qreal kbdCornerRadius = 6;
inline constexpr qreal iconCorner = 7;
inline constexpr qreal inputCorner = 8;
inline constexpr qreal borderWidth = 1;
inline constexpr qreal shadowRadius = 40;
inline constexpr qreal shadowY = 20;
inline constexpr qreal animPad = 20;
inline constexpr qreal sidebarWidth = 200;
inline constexpr qreal rowH = 16;
inline constexpr qreal rowV = 10;
inline constexpr qreal rowVCompact = 8;
inline constexpr qreal rowMinHeight = 44;
inline constexpr qreal rowIconColumn = 20;
inline constexpr qreal iconSize = 28;
inline constexpr qreal inputH = 10;
inline constexpr qreal inputV = 6;
inline constexpr qreal cardSpacing = 20;
inline constexpr qreal paneInset = 24;
inline constexpr qreal paneMaxWidth = 860;
inline constexpr qreal dividerInset = 48;
} // namespace QNLayout

// An animation: a duration and an easing curve (springs are sampled into a custom curve).
struct QNAnimation {
    int durationMs = 0;
    QEasingCurve curve;
};

// How a view enters and leaves: slid in from its top edge, or offset by a fixed amount; optionally faded.
struct QNTransition {
    bool fromTopEdge = false;
    QPointF offset;
    bool fades = false;
};

namespace QNMotion {
// Spring, response 0.3 s, damping fraction 0.85.
const QNAnimation& disclosure();
const QNAnimation& reveal();  // ease-out 0.2 s
const QNAnimation& select();  // ease-out 0.15 s
const QNAnimation& page();    // ease-out 0.22 s
const QNAnimation& preview(); // linear 1.6 s
QNTransition revealTransition();
QNTransition pageTransition();
// The damped spring of `disclosure` at progress `t` (0...1 of its settling time).
qreal springProgress(qreal t);
} // namespace QNMotion

// The system font at a size in points, and its monospaced design.
namespace QNFonts {
QFont system(qreal size, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);
} // namespace QNFonts
