/*
 * Runs the X11 backends with DISPLAY taken out of the environment and checks that each one reports
 * the failure through its return value. The fixture removes the variable before the test body
 * creates the backends and restores it afterwards, so other tests in the process keep their
 * display.
 */
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11KeyPoster.h"

#include <gtest/gtest.h>

namespace {

// A session without an X server: every backend answers the typed "not available" error.
class X11WithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
    }
    void TearDown() override {
        // An empty value means there was nothing to restore, so the variable stays unset.
        if (!m_display.isEmpty()) qputenv("DISPLAY", m_display);
    }

private:
    QByteArray m_display;
};

TEST_F(X11WithoutDisplay, EveryBackendIsNotAvailable) {
    X11GlobalHotKeys hotKeys;
    auto handler = hotKeys.installHandler([](quint32, GlobalHotKeys::Event) {});
    ASSERT_FALSE(handler);
    EXPECT_EQ(handler.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_TRUE(handler.error().description().startsWith("Global shortcut handling is not available on this system."));
    // Asked although installing the handler failed; the refusal comes as a hot-key status rather
    // than an error kind.
    auto hotKey = hotKeys.registerHotKey(1, 49, 0x10);
    ASSERT_FALSE(hotKey);
    EXPECT_EQ(hotKey.error().status, HotKeyRefusal::notAvailableStatus);

    X11KeyEventTaps taps;
    auto tap = taps.createTap(KeyEventTaps::Mode::listenOnly, std::nullopt, [](const KeyTapEvent&) { return KeyTapVerdict::pass(); });
    ASSERT_FALSE(tap);
    EXPECT_EQ(tap.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_FALSE(taps.modifiersSetByKey(57));

    X11KeyPoster poster;
    auto posted = poster.postKeyStroke(0, 0x40);
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().kind, PlatformError::Kind::notAvailable);

    X11ActiveWindowInfo windows;
    auto front = windows.frontmostApplication();
    ASSERT_FALSE(front);
    EXPECT_EQ(front.error().kind, PlatformError::Kind::notAvailable);
    // This query has no error to return, so a missing display looks the same as a missing title.
    EXPECT_EQ(windows.focusedWindowTitle(1, 300), std::nullopt);
}

} // namespace
