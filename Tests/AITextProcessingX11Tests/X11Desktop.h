#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Small Xlib helpers of the AI X11 tests (kept apart: Xlib's macros clash with the test framework).
namespace X11Desktop {

constexpr unsigned long controlL = 0xffe3, altL = 0xffe9, returnKey = 0xff0d, escapeKey = 0xff1b, letterR = 0x72,
                        letterU = 0x75, letterV = 0x76, letterC = 0x63;

// Presses (or releases) the keys of these keysyms through XTest, as a person would.
void fakeKeys(std::initializer_list<unsigned long> keysyms, bool down);
// Moves the pointer there (screen coordinates) through XTest, as a person would; returns once the server has it.
void movePointer(int x, int y);
// The names in a window's _NET_WM_STATE, its _NET_WM_DESKTOP (-1 when unset) and the root's _NET_ACTIVE_WINDOW.
std::vector<std::string> windowStates(unsigned long window);
long windowDesktop(unsigned long window);
unsigned long activeWindow();
// The window the X server sends keys to, and moving it there directly (no window manager involved).
unsigned long inputFocus();
void setInputFocus(unsigned long window);
// The managed window (in _NET_CLIENT_LIST) whose _NET_WM_PID is this process, or 0.
unsigned long windowOfProcess(long pid);

} // namespace X11Desktop
