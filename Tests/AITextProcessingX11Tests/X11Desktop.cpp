#include "X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace X11Desktop {

bool windowManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool runs = false;
    if (check != None) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        runs = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n,
                                  &after, &data) == Success &&
               n == 1;
        if (data) XFree(data);
    }
    XCloseDisplay(d);
    return runs;
}

void fakeKeys(std::initializer_list<unsigned long> keysyms, bool down) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    for (unsigned long k : keysyms) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), down, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
}

} // namespace X11Desktop
