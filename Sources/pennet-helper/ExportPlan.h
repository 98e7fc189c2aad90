#pragma once

#include "pennet-helper/HelperError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pennet {

// The export plan: a recording, a camera over it, ink on it and an optional sound piece.
struct ExportPlan {
    struct Snap {
        double t = 0;
        QList<double> poly;
    };
    struct Stroke {
        QList<Snap> snaps;
        double fadeAt = 0;
        double fadeMs = 0;
    };
    struct Pin {
        double x = 0, y = 0;
        qint64 n = 0;
        double t = 0, fadeAt = 0, fadeMs = 0;
    };
    struct LaserFrame {
        double t = 0;
        QList<double> pts;
    };
    struct Laser {
        QList<LaserFrame> frames;
    };
    struct Ripple {
        double x = 0, y = 0, t = 0;
    };
    struct Trail {
        QList<double> pts;
        double t = 0, t1 = 0;
    };
    struct Ink {
        double k = 0;
        double pinScale = 0;
        QList<Stroke> strokes;
        QList<Pin> pins;
        QList<Laser> lasers;
        QList<Ripple> ripples;
        QList<Trail> trails;
    };

    QString video;
    QString out;
    std::optional<QString> audio;
    qint64 audioStartMs = 0;
    qint64 audioLengthMs = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 fps = 0;
    QString codec;
    qint64 durationMs = 0;
    QList<double> crop;
    QList<QList<double>> camera;
    Ink ink;

    // The largest plan file that is read (a long recording's ink is well below it).
    static constexpr qint64 largestFile = 8 * 1024 * 1024;

    // Strictly typed at every depth; errors name the key's path. Keys the plan does not know are ignored.
    static Result<ExportPlan> decode(const QByteArray& json);
    // A regular file of at most largestFile bytes; decoding, the crop check, then the plans the renderer cannot draw.
    static Result<ExportPlan> read(const QString& path);

    // What the renderer needs beyond the types: a frame rate, even sizes, whole keyframes, lists in time order.
    Result<> check() const;
};

} // namespace pennet
