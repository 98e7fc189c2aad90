// Another application's window, as the window manager sees one: a title, a process id, a requested geometry and
// optionally size increments, a maximised state, or a panel that reserves a band at the top of the screen.
// Prints the window id once the window is mapped, then stays until it is killed.
//
//   quorlin-test-window --title T [--geometry WxH+X+Y] [--size-increment N] [--maximized]
//                       [--panel-top HEIGHT --panel-span X1-X2] [--wm-class INSTANCE,CLASS] [--skip-taskbar]
//                       [--icon RRGGBB] [--no-pid] [--no-focus]
// --icon gives the window a 16 x 16 _NET_WM_ICON of one opaque colour; --no-pid leaves _NET_WM_PID out, as Tk and
// Xt programs do; --no-focus asks the window manager not to focus the window when it appears (_NET_WM_USER_TIME 0).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

void setCardinals(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type, std::vector<uint32_t> v) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, name), type, 32, v.size(), v.data());
}

} // namespace

int main(int argc, char** argv) {
    std::string title = "Test Window";
    int width = 400, height = 300, x = 100, y = 100, increment = 0, panelTop = 0, spanStart = 0, spanEnd = 0;
    bool maximized = false, skipTaskbar = false, namesPid = true, takesFocus = true;
    std::string wmClass = "quorlin-test-window,QuorlinTestWindow";
    long iconColour = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--title") title = argv[++i];
        else if (arg == "--geometry") { std::sscanf(next, "%dx%d+%d+%d", &width, &height, &x, &y); ++i; }
        else if (arg == "--size-increment") increment = std::atoi(argv[++i]);
        else if (arg == "--maximized") maximized = true;
        else if (arg == "--skip-taskbar") skipTaskbar = true;
        else if (arg == "--no-pid") namesPid = false;
        else if (arg == "--no-focus") takesFocus = false;
        else if (arg == "--wm-class") wmClass = argv[++i];
        else if (arg == "--icon") iconColour = std::strtol(argv[++i], nullptr, 16);
        else if (arg == "--panel-top") panelTop = std::atoi(argv[++i]);
        else if (arg == "--panel-span") { std::sscanf(next, "%d-%d", &spanStart, &spanEnd); ++i; }
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), utf8, 8, title.size(), title.data());
    // WM_CLASS: instance and class, each ended by a zero byte.
    std::string classBytes = wmClass;
    if (const size_t comma = classBytes.find(','); comma != std::string::npos) classBytes[comma] = '\0';
    classBytes.push_back('\0');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, classBytes.size(), classBytes.data());
    if (iconColour >= 0) {
        std::vector<uint32_t> icon{16, 16};
        icon.resize(2 + 16 * 16, 0xFF000000u | uint32_t(iconColour));
        setCardinals(c, w, "_NET_WM_ICON", XCB_ATOM_CARDINAL, icon);
    }
    if (namesPid) setCardinals(c, w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {uint32_t(getpid())});
    if (!takesFocus) setCardinals(c, w, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL, {0});

    // WM_NORMAL_HINTS: flags, x, y, width, height, min, max, increments, aspects, base size, gravity.
    enum : uint32_t { userPosition = 1, userSize = 2, resizeIncrements = 64, baseSize = 256 };
    std::vector<uint32_t> hints(18, 0);
    hints[0] = userPosition | userSize;
    hints[1] = uint32_t(x), hints[2] = uint32_t(y), hints[3] = uint32_t(width), hints[4] = uint32_t(height);
    if (increment > 0) {
        hints[0] |= resizeIncrements | baseSize;
        hints[9] = hints[10] = uint32_t(increment);
    }
    setCardinals(c, w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, hints);

    if (panelTop > 0) {
        setCardinals(c, w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {atom(c, "_NET_WM_WINDOW_TYPE_DOCK")});
        setCardinals(c, w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL,
                     {0, 0, uint32_t(panelTop), 0, 0, 0, 0, 0, uint32_t(spanStart), uint32_t(spanEnd), 0, 0});
    } else {
        setCardinals(c, w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")});
    }
    std::vector<uint32_t> states;
    if (maximized) states = {atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    if (skipTaskbar) states.push_back(atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    if (!states.empty()) setCardinals(c, w, "_NET_WM_STATE", XCB_ATOM_ATOM, states);

    xcb_map_window(c, w);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(event);
        if (mapped) break;
    }
    std::printf("0x%x\n", w);
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) free(event);
    return 0;
}
