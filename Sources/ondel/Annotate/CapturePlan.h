#pragma once

#include "ondel/Annotate/PointerWatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

namespace ondel {

// Everything a capture noted, on the recording's timeline (milliseconds) and in root-window pixels.
struct CaptureLog {
    struct Hold {
        qint64 startMs = 0;
        qint64 endMs = 0;
        QPointF at; // the pointer when the keys went down
        std::optional<QPointF> endAt; // and when they came up
    };

    QString video;          // the raw recording
    QString out;            // the movie to write
    QRect area;             // the recorded part of the screen, at its recorded size
    qint64 durationMs = 0;
    bool sound = false;     // the recording holds the microphone
    int fps = 30;
    bool followCamera = true;
    QList<PointerWatch::Sample> trail;
    QList<PointerWatch::Sample> clicks;
    QList<Hold> strokes;
    QList<Hold> lasers;
    QList<PointerWatch::Sample> pins;
};

// The export plan of a capture: the camera following clicks, pins and strokes, the ink drawn from the pointer's
// path while the keys were held, ripples at clicks and the trail leading to each.
namespace CapturePlan {

QJsonObject build(const CaptureLog& log);

// The filled outline of a pen line of half width `radius` through `points` (pixels), round at both ends; a
// circle for one point.
QList<QPointF> outline(const QList<QPointF>& points, double radius);

// The camera keyframes [t, x0, y0, x1, y1]; empty when nothing happened or the camera stays still. Every mark on
// screen (a stroke until its fade ends, a pin while shown, a ripple while it plays) stays in view, the camera
// zooming out as far as they need.
QJsonArray camera(const CaptureLog& log);

// The view that shows `interest` (normalised) zoomed in, inside the frame and with the frame's shape.
QRectF viewAround(const QRectF& interest);

inline constexpr double zoomedSize = 0.6;      // the zoomed view's share of the frame
inline constexpr qint64 easeMs = 350;          // moving to a new view
inline constexpr qint64 pauseMs = 2500;        // stillness after which the camera eases back
inline constexpr qint64 easeBackMs = 700;
inline constexpr qint64 strokeStaysMs = 5000;  // after the pen is lifted
inline constexpr qint64 strokeFadeMs = 700;
inline constexpr qint64 pinStaysMs = 8000;
inline constexpr qint64 pinFadeMs = 500;
inline constexpr qint64 rippleMs = 350;        // as long as the movie draws a click's ripple
inline constexpr qint64 laserTailMs = 500;

} // namespace CapturePlan

} // namespace ondel
