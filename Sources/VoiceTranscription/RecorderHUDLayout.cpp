/*
 * Computes the pill's size and place from a state, a font and screen rectangles, without touching
 * a window.
 */
#include "VoiceTranscription/RecorderHUDLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <limits>

namespace RecorderHUDLayout {

QFont errorFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize size(const RecordingState& state, const QFont& font) {
    if (!state.isError()) return collapsedSize;
    const QFontMetricsF metrics(font);
    // The height is practically unbounded, so the text wraps freely and the line limit is applied
    // afterwards.
    const QRectF measured = metrics.boundingRect(QRectF(0, 0, textWidthBound, std::numeric_limits<int>::max() / 2.0),
                                                 Qt::TextWordWrap, state.message);
    const qreal lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    // With a line height of 15, three lines measure 45 and are cut to 30, giving a pill 48 high;
    // one line gives 33, raised to 34.
    const qreal textHeight = std::min(maximumLines * lineHeight, std::ceil(measured.height()));
    const int width = std::min(int(std::ceil(measured.width())) + horizontalChrome, maximumWidth);
    const int height = std::max(int(textHeight) + verticalChrome, minimumHeight);
    return {width, height};
}

QRect frame(const QSize& size, const QRect& workArea) {
    // On a 1920 by 1080 work area at 0,0 the collapsed pill lands at x 940, y 1056.
    const int x = int(std::round(workArea.x() + workArea.width() / 2.0 - size.width() * 0.5));
    const int bottom = workArea.y() + workArea.height() - bottomMargin;
    return {x, bottom - size.height(), size.width(), size.height()};
}

std::optional<QRect> anchor(const QPoint& pointer, const QList<std::pair<QRect, QRect>>& screens, int primaryIndex) {
    if (screens.isEmpty()) return std::nullopt;
    for (const auto& [geometry, workArea] : screens)
        if (geometry.contains(pointer)) return workArea;
    // Reached when the pointer lies on no screen.
    if (primaryIndex >= 0 && primaryIndex < screens.size()) return screens.at(primaryIndex).second;
    return screens.first().second;
}

} // namespace RecorderHUDLayout
