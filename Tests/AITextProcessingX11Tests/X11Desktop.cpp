#include "X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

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

namespace {

// The 32-bit items of a property (Xlib hands them over as longs).
std::vector<unsigned long> longs(Display* d, Window window, const char* name) {
    std::vector<unsigned long> items;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + n);
    }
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
        if (!pids.empty() && long(pids.front()) == pid) found = window;
    }
    XCloseDisplay(d);
    return found;
}

bool windowManagerManagesWindows(int timeoutMs) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
    bool managed = false;
    for (int waited = 0; !managed && waited < timeoutMs; waited += 20) {
        // A map request that reaches openbox while it is still starting is dropped: ask again.
        if (waited % 200 == 0) {
            XMapWindow(d, probe);
            XFlush(d);
        }
        for (unsigned long window : longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST")) managed |= window == probe;
        if (!managed) usleep(20 * 1000);
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return managed;
}

} // namespace X11Desktop
