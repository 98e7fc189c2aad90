// The receiving end of TypingPlaybackTiming: an editor window in a program of its own, as a user's target is. It
// prints "focused" once its field has the keyboard, then one line per character that lands in the field:
//   <X server time of the key press, ms> <key press seen by the main thread, ns> <character in the field, ns>
// Times are CLOCK_MONOTONIC, the clock the X server stamps its events with, so the typing side can compare them.
// With "--xcb", a bare window without a toolkit: each key press is printed as it is read from the connection (the
// last two times are the same), to tell the X server's share from the toolkit's.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Notes each key press as the main thread takes it from the toolkit's queue, before the widget handles it.
class KeyPressStamp : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            serverTime = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
            seenNs = monotonicNs();
        }
        return false;
    }
    quint32 serverTime = 0;
    qint64 seenNs = 0;
};

int bareWindow() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const quint32 mask[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 600, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, mask);
    xcb_map_window(c, window);
    xcb_flush(c);
    bool focused = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_EXPOSE && !focused) {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
            xcb_flush(c);
            focused = true;
            std::printf("focused\n");
        } else if (type == XCB_KEY_PRESS) {
            const long long now = monotonicNs();
            std::printf("%u %lld %lld\n", reinterpret_cast<xcb_key_press_event_t*>(event)->time, now, now);
        }
        std::fflush(stdout);
        std::free(event);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--xcb") == 0) return bareWindow();
    QApplication app(argc, argv);
    KeyPressStamp stamp;
    app.installNativeEventFilter(&stamp);
    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Key arrival"));
    edit.resize(600, 400);
    edit.show();
    qsizetype seen = 0;
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        const qint64 now = monotonicNs();
        for (const qsizetype size = edit.document()->characterCount() - 1; seen < size; ++seen)
            std::printf("%u %lld %lld\n", stamp.serverTime, static_cast<long long>(stamp.seenNs),
                        static_cast<long long>(now));
        std::fflush(stdout);
    });
    QTimer focus;
    QObject::connect(&focus, &QTimer::timeout, [&] {
        edit.activateWindow();
        if (QApplication::focusWidget() != &edit || !edit.isActiveWindow()) return;
        focus.stop();
        std::printf("focused\n");
        std::fflush(stdout);
    });
    focus.start(50);
    return app.exec();
}
