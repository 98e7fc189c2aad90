#pragma once

#include <QColor>
#include <QtGlobal>

// The two appearances the interface is drawn in.
enum class QNAppearance { light, dark };

// One palette of 0xRRGGBB colours.
struct QNThemePalette {
    bool isDark = false;
    quint32 bg = 0;
    quint32 text = 0;
    quint32 textMuted = 0;
    quint32 textDim = 0;
    quint32 accent = 0;
    quint32 gradient2 = 0;
    quint32 gradient3 = 0;

    static const QNThemePalette dark;
    static const QNThemePalette light;

    bool operator==(const QNThemePalette&) const = default;
};

inline constexpr QNThemePalette QNThemePalette::dark{true, 0x14141F, 0xE8E8ED, 0x8B8B97, 0x55556A, 0x6C5CE7, 0xA78BFA, 0x818CF8};
inline constexpr QNThemePalette QNThemePalette::light{false, 0xF5F2EE, 0x1C1B22, 0x6E6C78, 0xA5A3AE, 0x5B4BD5, 0x9678E8, 0x707BE6};

// The palette for an appearance.
const QNThemePalette& resolvedPalette(QNAppearance appearance);

// An sRGB colour from the low 24 bits of `rgb`.
QColor qnColor(quint32 rgb, qreal alpha = 1.0);
