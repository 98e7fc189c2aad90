#pragma once

#include <initializer_list>

// Small Xlib helpers of the AI X11 tests (kept apart: Xlib's macros clash with the test framework).
namespace X11Desktop {

constexpr unsigned long controlL = 0xffe3, altL = 0xffe9, returnKey = 0xff0d, letterR = 0x72;

bool windowManagerRuns();
// Presses (or releases) the keys of these keysyms through XTest, as a person would.
void fakeKeys(std::initializer_list<unsigned long> keysyms, bool down);

} // namespace X11Desktop
