#include "pennet-helper/FrameChoice.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <functional>
#include <string>

using pennet::FrameChoice;

namespace {

// The recorded frame each of `outputs` output frames shows, as the export's frame pump walks the frames.
QList<int> shown(const QList<double>& stamps, double tickMs, double fps, int outputs) {
    const FrameChoice choice(fps, tickMs);
    QList<int> frames;
    int at = 0;
    for (int k = 0; k < outputs; ++k) {
        const double t = k * 1000.0 / fps;
        while (at + 1 < stamps.size() && choice.takesNext(stamps[at], stamps[at + 1], t)) ++at;
        frames.append(at);
    }
    return frames;
}

// The frame whose true time lies nearest each output time, of two as near (within `tieMs`) the later.
QList<int> nearest(const QList<double>& times, double fps, int outputs, double tieMs) {
    QList<int> frames;
    for (int k = 0; k < outputs; ++k) {
        const double t = k * 1000.0 / fps;
        int best = 0;
        for (int i = 1; i < times.size(); ++i)
            if (std::abs(times[i] - t) <= std::abs(times[best] - t) + tieMs) best = i;
        frames.append(best);
    }
    return frames;
}

std::string listed(const QList<int>& frames) {
    std::string text;
    for (const int f : frames) text += std::to_string(f) + " ";
    return text;
}

// Recordings of two seconds, stamped as a container stores them (rounded to its tick), exported at 30 fps.
TEST(HelperFrameChoice, EachOutputFrameShowsTheFrameNearestItsTimeHoweverTheContainerRoundsItsStamps) {
    struct Source {
        const char* name;
        double fps;
        double offsetMs;   // of the first frame
        double tickMs;     // the container's time base
    } sources[] = {
        {"60 fps in milliseconds (Matroska)", 60, 0, 1},
        {"60 fps in 1/60 s", 60, 0, 1000.0 / 60},
        {"60 fps in 1/15360 s (MP4)", 60, 0, 1000.0 / 15360},
        {"60 fps half a frame late, in milliseconds", 60, 500.0 / 60, 1},
        {"30 fps half a frame late, in milliseconds", 30, 500.0 / 30, 1},
        {"30 fps 17 ms late, in milliseconds", 30, 17, 1},
        {"30 fps half a frame late, in 1/90000 s", 30, 500.0 / 30, 1000.0 / 90000},
        {"30 fps a tick late, in 1/60 s", 30, 1000.0 / 60, 1000.0 / 60},
        {"30 fps at the output times, in milliseconds", 30, 0, 1},
        {"30 fps 11 ms late, in milliseconds", 30, 11, 1},
        {"30 fps in 1/30 s", 30, 0, 1000.0 / 30},
        {"25 fps in milliseconds", 25, 0, 1},
        {"24 fps in milliseconds", 24, 0, 1},
        {"24 fps in 1/24 s", 24, 0, 1000.0 / 24},
        {"50 fps 3 ms late, in milliseconds", 50, 3, 1},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        QList<double> times, stamps;
        for (int i = 0; i < int(2 * s.fps); ++i) {
            times.append(s.offsetMs + i * 1000.0 / s.fps);
            stamps.append(std::round(times.last() / s.tickMs) * s.tickMs);
        }
        const QList<int> frames = shown(stamps, s.tickMs, 30, 60);
        EXPECT_EQ(frames, nearest(times, 30, 60, FrameChoice(30, s.tickMs).toleranceMs())) << listed(frames);
        QList<int> expected;
        for (int k = 0; k < 60; ++k) expected.append(s.fps == 60 ? 2 * k : k);
        if (s.fps == 60 || s.fps == 30) {
            EXPECT_EQ(frames, expected) << (s.fps == 60 ? "every second frame: " : "each frame once: ") << listed(frames);
        }
    }
}

// A screen grab's frames come when the grabber gets its turn; a recording starts after the output and ends
// before it.
TEST(HelperFrameChoice, IrregularFramesAndTheEdgesOfTheRecording) {
    struct Case {
        const char* name;
        QList<double> stamps;
        QList<int> frames; // shown at 0, 33.3, 66.7 … ms
    } cases[] = {
        {"late and early grabs", {0, 31, 45, 70, 98, 135, 204, 231}, {0, 1, 3, 4, 5, 5, 6, 7}},
        {"a frame lost", {0, 33, 100, 133}, {0, 1, 2, 2, 3}},
        {"starting at 40 ms", {40, 73, 107, 140}, {0, 0, 1, 2, 3}},
        {"ending at 67 ms", {0, 33, 67}, {0, 1, 2, 2, 2}},
        {"one frame", {50}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.stamps, 1, 30, int(c.frames.size())), c.frames);
    }
}

} // namespace
