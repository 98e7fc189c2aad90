/*
 * Runs the remote control detector against a live X server, with a test client standing in for the
 * window manager. The client creates windows, then names one of them as active on the root window;
 * the frontmost process and title are checked first, and after that the detector has to report
 * each switch through its callback. The waits are needed because a switch reaches the detector
 * only some time after the client has published it.
 */
#include "HotkeyEngine/RemoteControlPassthroughDetector.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Support/TestFolders.h"
#include "X11TestClient.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(RemoteControlX11, ActiveWindowTitleDecidesThroughEwmh) {
    X11TestClient desktop;
    const xcb_window_t page = desktop.createWindow(4242, QStringLiteral("Studio — Tollvane remote control — Browser"));
    const xcb_window_t editor = desktop.createWindow(5151, QStringLiteral("notes.txt"));
    const xcb_window_t anonymous = desktop.createWindow(std::nullopt, QStringLiteral("no pid"));

    auto windows = std::make_shared<X11ActiveWindowInfo>();
    desktop.setActiveWindow(editor);
    ASSERT_TRUE(windows->frontmostApplication());
    EXPECT_EQ(*windows->frontmostApplication(), (FrontmostApplication{5151, true}));
    EXPECT_EQ(windows->focusedWindowTitle(5151, 300), QStringLiteral("notes.txt"));
    EXPECT_EQ(windows->focusedWindowTitle(4242, 300), std::nullopt); // not in front

    QList<bool> changes;
    RemoteControlPassthroughDetector detector([&](bool active) { changes.append(active); }, windows);
    detector.setEnabled(true);
    detector.start();

    desktop.setActiveWindow(page);
    ASSERT_TRUE(waitUntil([&] { return changes == QList{true}; }, 10000));
    desktop.setActiveWindow(editor);
    ASSERT_TRUE(waitUntil([&] { return changes == QList{true, false}; }, 10000));
    // From here on the list must not grow: this window's title is no remote control title either,
    // so passthrough is already false and is not reported a second time.
    desktop.setActiveWindow(anonymous);
    // A window that names no process belongs to the client that made it: this test, as the X server knows it.
    EXPECT_EQ(*windows->frontmostApplication(), (FrontmostApplication{QCoreApplication::applicationPid(), true}));
    detector.stop();
    EXPECT_EQ(changes, (QList{true, false}));
}

} // namespace
