// Whether a window gets the keys, against the X server's own answer, while the focus moves between our windows, a
// native child of one of them and a window of another client.
#include "Platform/X11/X11Windows.h"
#include "Support/SlowWindowManager.h"
#include "Support/TestFolders.h"
#include "Support/XcbTestCalls.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

bool viewable(QWidget& w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && XcbTestCalls::isViewable(x11->connection(), xcb_window_t(w.winId()));
}

} // namespace

TEST(X11WindowsKeyboardFocus, IsTheServersFocusNotTheToolkitsActiveWindow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    SlowWindowManager wm;
    ASSERT_TRUE(wm.isAnnounced());
    X11Windows windows;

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

    SlowWindowManager::setInputFocus(other);
    // The toolkit hears its own activation request and counts the window active; no window manager acts on it.
    first.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return first.isActiveWindow(); }));
    EXPECT_EQ(SlowWindowManager::inputFocus(), other);
    EXPECT_EQ(windows.hasKeyboardFocus(top), false);
    EXPECT_EQ(windows.hasKeyboardFocus(other), true);

    struct Move {
        const char* label;
        xcb_window_t to;
        bool first, second, other;
    };
    const Move moves[] = {
        {"to the first window", top, true, false, false},
        {"to its native child", inner, true, false, false},
        {"back to the first window", top, true, false, false},
        {"to the second window", next, false, true, false},
        {"to the child from outside", inner, true, false, false},
        {"to another program", other, false, false, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.label);
        SlowWindowManager::setInputFocus(m.to);
        EXPECT_EQ(windows.hasKeyboardFocus(top), m.first);
        EXPECT_EQ(windows.hasKeyboardFocus(next), m.second);
        EXPECT_EQ(windows.hasKeyboardFocus(other), m.other);
    }

    SlowWindowManager::setInputFocus(top);
    ASSERT_EQ(windows.hasKeyboardFocus(top), true);
    first.hide(); // the server moves the focus away with it
    ASSERT_TRUE(waitUntil([&] { return !viewable(first); }));
    EXPECT_EQ(windows.hasKeyboardFocus(top), false);
}
