#pragma once

#include "pennet-helper/HelperError.h"

#include <QJsonObject>
#include <QSize>
#include <QString>

#include <functional>

namespace pennet::Media {

// The encoded size: the longer side at most maxEdge (never enlarged), both sides even and at least 2.
QSize shrunkSize(QSize natural, qint64 maxEdge);

// Whether two paths name the same file (same device and inode, or the same canonical path).
bool sameFile(const QString& a, const QString& b);

// libx265's preset for shrinking.
inline constexpr const char* shrinkPreset = "fast";

struct ShrinkOptions {
    // The written movie's length in seconds as the check sees it (tests shift it).
    std::function<double(double)> writtenSeconds = [](double s) { return s; };
};

// The work of "shrink": HEVC at the bit rate in a QuickTime movie, sound copied packet for packet;
// {"after", "before", "durationMs", "height", "ms", "width"}.
Result<QJsonObject> shrink(const QString& movie, const QString& out, qint64 maxEdge, qint64 bitRate,
                           const ShrinkOptions& options = {});

} // namespace pennet::Media
