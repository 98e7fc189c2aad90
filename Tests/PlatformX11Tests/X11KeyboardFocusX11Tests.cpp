// Which of our windows gets the keys, against the X server's own answer, while the focus moves between our windows,
// a native child of one of them and a window of another client.
#include "Platform/X11/X11KeyboardFocus.h"
#include "Support/TestFolders.h"
#include "Support/UnheedingWindowManager.h"
#include "Support/XcbTestCalls.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>


namespace {

xcb_connection_t* toolkitConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Once a property change made after the focus move has reached the toolkit, so have the focus events before it.
class ToolkitSync : public QAbstractNativeEventFilter {
public:
    explicit ToolkitSync(xcb_window_t window) : m_window(window) { qGuiApp->installNativeEventFilter(this); }
    ~ToolkitSync() override { qGuiApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(e)->window == m_window)
            m_seen = true;
        return false;
    }
    bool operator()() {
        m_seen = false;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const uint32_t value = ++m_count;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_COMMAND, XCB_ATOM_CARDINAL, 32, 1, &value);
        XcbTestCalls::roundTrip(c);
        xcb_disconnect(c);
        return waitUntil([&] { return m_seen; });
    }

private:
    xcb_window_t m_window;
    uint32_t m_count = 0;
    bool m_seen = false;
};

bool viewable(QWidget& w) { return XcbTestCalls::isViewable(toolkitConnection(), xcb_window_t(w.winId())); }

} // namespace

TEST(X11KeyboardFocus, FollowsTheServersFocusNotTheToolkitsActiveWindow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    UnheedingWindowManager wm;
    ASSERT_TRUE(wm.isAnnounced());
    X11KeyboardFocus* keys = X11KeyboardFocus::shared();
    ASSERT_TRUE(keys);

    const xcb_window_t other = xcb_window_t(wm.otherProgramsWindow());
    ASSERT_TRUE(other);
    QWidget first, second;
    first.setGeometry(50, 50, 300, 200);
    second.setGeometry(400, 50, 300, 200);
    auto* child = new QWidget(&first);
    child->setGeometry(10, 10, 100, 100);
    child->setAttribute(Qt::WA_NativeWindow);
    first.show();
    second.show();
    ASSERT_TRUE(waitUntil([&] { return viewable(first) && viewable(second); }));
    const auto top = xcb_window_t(first.winId()), inner = xcb_window_t(child->winId()), next = xcb_window_t(second.winId());
    ToolkitSync sync(next);

    UnheedingWindowManager::setInputFocus(other);
    ASSERT_TRUE(sync());
    ASSERT_TRUE(!keys->has(top) && !keys->has(next));
    // The toolkit hears its own activation request and counts the window active; no window manager acts on it.
    first.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return first.isActiveWindow(); }));
    EXPECT_EQ(UnheedingWindowManager::inputFocus(), other);
    EXPECT_FALSE(keys->has(top));

    struct Move {
        const char* label;
        xcb_window_t to;
        bool first, second;
    };
    const Move moves[] = {
        {"to the first window", top, true, false},
        {"to its native child", inner, true, false},
        {"back to the first window", top, true, false},
        {"to the second window", next, false, true},
        {"to the child from outside", inner, true, false},
        {"to another program", other, false, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.label);
        UnheedingWindowManager::setInputFocus(m.to);
        ASSERT_TRUE(sync());
        EXPECT_EQ(keys->has(top), m.first);
        EXPECT_EQ(keys->has(next), m.second);
    }

    UnheedingWindowManager::setInputFocus(top);
    ASSERT_TRUE(sync());
    ASSERT_TRUE(keys->has(top));
    first.hide(); // the server moves the focus away with it
    ASSERT_TRUE(waitUntil([&] { return !viewable(first); }));
    ASSERT_TRUE(sync());
    EXPECT_FALSE(keys->has(top));
}
