#pragma once

#include "pennet-helper/ExportPlan.h"
#include "pennet-helper/HelperError.h"

#include <QString>

#include <functional>

namespace pennet::Exporter {

// Bits per second: width × height × fps × 0.045 (HEVC) or 0.065 (H.264), kept within 1.5 and 18 Mbit/s.
qint64 bitRate(qint64 width, qint64 height, qint64 fps, bool hevc);

// Output frames: durationMs × fps / 1000, rounded up.
qint64 frameCount(qint64 durationMs, qint64 fps);

struct Options {
    // The written movie's length in seconds as the check sees it (tests shift it).
    std::function<double(double)> writtenSeconds = [](double s) { return s; };
};

// The work of "export": the annotated movie at the plan's "out", with progress lines and the done line.
Result<> run(const QString& planPath, const Options& options = {});

} // namespace pennet::Exporter
