#pragma once

#include "pennet-helper/HelperError.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

extern "C" {
struct AVFrame;
}

namespace pennet::Media {

constexpr int mostFrameWorkers = 6;

// {"audioTracks", "durationMs"} and, with a video stream, {"fps", "height", "width"} as displayed.
Result<QJsonObject> probe(const QString& movie);

// The requested times and how far a frame may lie from one.
struct FramePlan {
    QList<qint64> times;
    qint64 toleranceMs = 0;
};
FramePlan planFrames(qint64 durationMs, std::optional<qint64> everyMs, const std::optional<QList<qint64>>& atMs);

// Contiguous ranges [first, end) of at most six workers.
QList<std::pair<qsizetype, qsizetype>> workerRanges(qsizetype count);

// The work of "frames": RGBA stills at the times, as files "frame-%04d.rgba" in outDir, listed in index order.
Result<QJsonArray> frames(const QString& movie, const QString& outDir, std::optional<qint64> everyMs,
                          const std::optional<QList<qint64>>& atMs, qint64 maxEdge);

// The displayed size scaled so that it fits a square of maxEdge (never enlarged); the size itself when maxEdge < 1.
QSize fitInside(QSize displayed, qint64 maxEdge);

// A decoded frame as RGBA at `size` as shown (quarter turns clockwise applied after scaling).
Result<QImage> toRGBA(const AVFrame* frame, QSize size, int quarterTurns);

// w × h × 4 bytes, red, green, blue, alpha, top row first; replaces the file.
Result<> writeRGBA(const QImage& image, const QString& path);

} // namespace pennet::Media
