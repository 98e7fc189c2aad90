#include "ondel/Annotate/PointerWatch.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

using ondel::PointerWatch;

// Input as a person's mouse gives it, through XTEST on a connection of the test's own.
class FakeMouse {
public:
    FakeMouse() : m_c(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~FakeMouse() { xcb_disconnect(m_c); }
    void moveTo(int x, int y) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(x), qint16(y), 0);
        sync();
    }
    void click(int button) {
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, quint8(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, quint8(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_connection_t* m_c;
    xcb_window_t m_root;
};

TEST(PointerWatchX11, TheTrailFollowsRawMotionAndClicksAreTheButtonsNotTheWheel) {
    QElapsedTimer clock;
    clock.start();
    FakeMouse mouse;
    mouse.moveTo(10, 10);
    auto watch = PointerWatch::start({}, [&] { return clock.elapsed(); });
    ASSERT_TRUE(watch.has_value()) << watch.error().toStdString();
    for (int i = 1; i <= 5; ++i) {
        mouse.moveTo(10 + 40 * i, 10 + 20 * i);
        // Samples are at most one per 8 ms: the next move waits until this one is seen.
        ASSERT_TRUE(waitUntil([&] { return (*watch)->trail().constLast().at == QPointF(10 + 40 * i, 10 + 20 * i); }, 3000))
            << "move " << i;
    }
    mouse.click(4); // wheel
    mouse.click(1);
    ASSERT_TRUE(waitUntil([&] { return !(*watch)->clicks().isEmpty(); }, 3000));
    mouse.click(3);
    ASSERT_TRUE(waitUntil([&] { return (*watch)->clicks().size() == 2; }, 3000));

    const auto trail = (*watch)->trail();
    EXPECT_EQ(trail.first().at, QPointF(10, 10)); // where the pointer was at the start
    for (qsizetype i = 1; i < trail.size(); ++i) EXPECT_LE(trail[i - 1].ms, trail[i].ms);
    for (const auto& c : (*watch)->clicks()) EXPECT_EQ(c.at, QPointF(210, 110));
}

TEST(PointerWatchX11, ADisplayThatIsNotThereIsSaidSo) {
    const auto watch = PointerWatch::start(":987654", [] { return qint64(0); });
    ASSERT_FALSE(watch.has_value());
    EXPECT_EQ(watch.error(), "There is no X display to capture.");
}

} // namespace
