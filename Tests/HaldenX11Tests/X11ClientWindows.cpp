#include "X11ClientWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11ClientWindows {

namespace {

long windowPid(Display* d, ::Window window, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

void collect(Display* d, ::Window parent, Atom pidAtom, long pid, int depth, std::vector<Window>& out) {
    ::Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (windowPid(d, children[i], pidAtom) == pid) out.push_back({children[i], attributes.width, attributes.height});
        else if (depth < 2) collect(d, children[i], pidAtom, pid, depth + 1, out);
    }
    if (children) XFree(children);
}

} // namespace

std::vector<Window> viewableWindowsOf(long pid) {
    std::vector<Window> out;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return out;
    collect(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid, 0, out);
    XCloseDisplay(d);
    return out;
}

} // namespace X11ClientWindows
