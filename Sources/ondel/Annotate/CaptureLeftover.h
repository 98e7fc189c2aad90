#pragma once

#include <QString>

namespace ondel::CaptureLeftover {

// A capture under way is named in a note in the engine's folder, so that the next engine tidies up after one that
// died during it: the recording goes when it holds no video frame, and stays when it does.

// Notes `recording` as the capture under way.
void note(const QString& noteFile, const QString& recording);
// The capture has ended: its note goes.
void clear(const QString& noteFile);
// At the engine's start: the recording of the capture a dead engine noted is removed when nothing is in it.
void tidy(const QString& noteFile);
// The file is a movie that ends before its first video frame (a recording cut off before its frames were written).
bool holdsNoFrame(const QString& file);

} // namespace ondel::CaptureLeftover
