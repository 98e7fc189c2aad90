/*
 * Acts on the X display as an outside program would: it fakes input through XTest and reads the
 * window properties and focus. Each public function opens its own connection and closes it before
 * returning, so calls share no state here and can come from another thread. Without a display, the
 * readers return an empty list, 0 or -1, and the others do nothing.
 */
#include "X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace X11Desktop {

// Events are sent in list order, so modifiers belong first when pressing. Nothing is released
// automatically.
void fakeKeys(std::initializer_list<unsigned long> keysyms, bool down) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    for (unsigned long k : keysyms) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), down, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
}

void movePointer(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // Waits until the server has processed the motion, so the pointer has moved on return.
    XSync(d, False);
    XCloseDisplay(d);
}

namespace {

// The 32-bit items of a property (Xlib hands them over as longs).
std::vector<unsigned long> longs(Display* d, Window window, const char* name) {
    std::vector<unsigned long> items;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // Reads at most 64 items; a missing property leaves the list empty.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + n);
    }
    // Xlib may allocate a buffer even for an empty or differently formatted property, so it is
    // freed outside the check.
    if (data) XFree(data);
    return items;
}

} // namespace

std::vector<std::string> windowStates(unsigned long window) {
    std::vector<std::string> names;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return names;
    for (unsigned long atom : longs(d, window, "_NET_WM_STATE")) {
        char* name = XGetAtomName(d, atom);
        if (name) names.emplace_back(name);
        if (name) XFree(name);
    }
    XCloseDisplay(d);
    return names;
}

long windowDesktop(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    const auto items = longs(d, window, "_NET_WM_DESKTOP");
    XCloseDisplay(d);
    // Where long has 64 bits, Xlib sign-extends the items. The mask turns "all desktops" back into
    // 4294967295, distinct from the -1 for no property.
    return items.empty() ? -1 : long(items.front() & 0xFFFFFFFFul);
}

unsigned long activeWindow() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    const auto items = longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
    XCloseDisplay(d);
    return items.empty() ? 0 : items.front();
}

unsigned long windowOfProcess(long pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    unsigned long found = 0;
    for (unsigned long window : longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST")) {
        const auto pids = longs(d, window, "_NET_WM_PID");
        // Windows without a process id are passed over; if several match, the last one listed
        // wins.
        if (!pids.empty() && long(pids.front()) == pid) found = window;
    }
    XCloseDisplay(d);
    return found;
}

unsigned long inputFocus() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    XCloseDisplay(d);
    return focus;
}

void setInputFocus(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

} // namespace X11Desktop
