#pragma once

namespace pennet {

// Which recorded frame each output frame shows: the one stamped nearest the output time, and of two as near the
// later one. So a recording at twice the output rate keeps every second frame, the one at each output time, and a
// recording at the output rate shows each of its frames once, also when they lie halfway between output times.
// Containers round stamps to their time base (Matroska to milliseconds: 60 frames a second lie at 0, 17, 33, 50,
// 67 …), which would decide between two such frames by the rounding: distances that differ by no more than a
// tick count as the same.
class FrameChoice {
public:
    // `tickMs`: the recording's time base, in milliseconds.
    FrameChoice(double fps, double tickMs);

    // Whether the output frame at `t` shows the frame stamped `nextMs` rather than the one before it, stamped
    // `shownMs` (all in milliseconds).
    bool takesNext(double shownMs, double nextMs, double t) const;

    // How much two distances may differ and still count as the same.
    double toleranceMs() const { return m_toleranceMs; }

private:
    double m_toleranceMs;
};

} // namespace pennet
