#pragma once

#include "VoiceTranscription/RecordingController.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The recorder pill's geometry, in the screen's logical pixels (y downwards).
namespace RecorderHUDLayout {

inline constexpr QSize collapsedSize{40, 10};
inline constexpr int bottomMargin = 14;      // the pill's bottom edge above the work area's bottom
inline constexpr int textWidthBound = 305;   // the widest the message is measured
inline constexpr int horizontalChrome = 59;  // 16 padding + 15 icon + 8 spacing + 16 padding, and 4
inline constexpr int maximumWidth = 360;
inline constexpr int verticalChrome = 18;
inline constexpr int minimumHeight = 34;
inline constexpr int cornerRadius = 17;
inline constexpr int maximumLines = 2;

// The application font at 12 px, medium weight: measures and draws the message.
QFont errorFont();
// The pill's size for a state: collapsed while idle, else fitted to the message (at most two lines).
QSize size(const RecordingState& state, const QFont& font = errorFont());
// Centred on the work area, growing upwards from 14 above its bottom edge.
QRect frame(const QSize& size, const QRect& workArea);
// The work area of the first screen whose whole frame holds the point, else of the primary screen (the first
// when there is none); none without screens. (screen frame, work area) pairs in the system's order.
std::optional<QRect> anchor(const QPoint& pointer, const QList<std::pair<QRect, QRect>>& screens, int primaryIndex);

} // namespace RecorderHUDLayout
