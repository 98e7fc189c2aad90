#include "ondel/Annotate/PointerWatch.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

using ondel::PointerWatch;
using ondel::ServerClock;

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
    auto watch = PointerWatch::start({}, std::make_shared<ServerClock>([&] { return clock.elapsed(); }));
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

// A clock the test can stop the watch's thread at, as a loaded machine stops it: `hold` makes the next reading
// wait until `release`.
class HeldClock {
public:
    qint64 operator()() {
        std::unique_lock lock(m_lock);
        if (m_holding) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_holding; });
        }
        return m_elapsed.elapsed();
    }
    void hold() {
        std::lock_guard lock(m_lock);
        m_holding = true;
        m_held = false;
    }
    bool waitHeld() {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_held; });
    }
    void release() {
        std::lock_guard lock(m_lock);
        m_holding = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_held = false;
    QElapsedTimer m_elapsed = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

qsizetype indexOf(const QList<PointerWatch::Sample>& trail, QPointF at) {
    for (qsizetype i = 0; i < trail.size(); ++i)
        if (trail[i].at == at) return i;
    return -1;
}

TEST(PointerWatchX11, AWatchReadingLateStillHasEveryPlaceAtTheTimeThePointerWasThere) {
    FakeMouse mouse;
    mouse.moveTo(100, 100);
    auto clock = std::make_shared<HeldClock>();
    auto watch = PointerWatch::start({}, std::make_shared<ServerClock>([clock] { return (*clock)(); }));
    ASSERT_TRUE(watch.has_value()) << watch.error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return (*watch)->trail().constLast().at == QPointF(100, 100); }, 3000));

    // The watch's thread stops at its first look at the clock after the next move, and stays there while the
    // pointer goes round a corner and clicks on it.
    clock->hold();
    const auto letGo = qScopeGuard([&] { clock->release(); });
    mouse.moveTo(100, 150);
    ASSERT_TRUE(clock->waitHeld());
    const QList<QPointF> corners{{100, 200}, {100, 300}, {200, 300}, {300, 300}, {300, 100}};
    const auto handMoves = [&](const QList<QPointF>& places) {
        for (const QPointF& p : places) {
            QThread::msleep(15); // the hand's pace: the trail keeps a place per 8 ms
            mouse.moveTo(int(p.x()), int(p.y()));
        }
    };
    handMoves(corners.mid(0, 2));
    QThread::msleep(15);
    mouse.click(1);
    handMoves(corners.mid(2));
    clock->release();

    ASSERT_TRUE(waitUntil([&] { return (*watch)->trail().constLast().at == QPointF(300, 100) && !(*watch)->clicks().isEmpty(); }, 5000));
    const auto trail = (*watch)->trail();
    qsizetype previous = indexOf(trail, QPointF(100, 150));
    EXPECT_GE(previous, 0) << "the move that found the watch busy";
    for (const QPointF& p : corners) {
        const qsizetype at = indexOf(trail, p);
        EXPECT_GT(at, previous) << "the pointer at " << p.x() << ", " << p.y();
        if (at > previous) previous = at;
    }
    for (qsizetype i = 1; i < trail.size(); ++i) EXPECT_LE(trail[i - 1].ms, trail[i].ms);
    // The click is where and when it happened: between reaching the corner it was made on and leaving it.
    const auto clicks = (*watch)->clicks();
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().at, QPointF(100, 300));
    const qsizetype corner = indexOf(trail, QPointF(100, 300)), next = indexOf(trail, QPointF(200, 300));
    ASSERT_GE(corner, 0);
    ASSERT_GE(next, 0);
    EXPECT_LE(trail[corner].ms, clicks.first().ms);
    EXPECT_LE(clicks.first().ms, trail[next].ms);
}

TEST(PointerWatchX11, ADisplayThatIsNotThereIsSaidSo) {
    const auto watch = PointerWatch::start(":987654", std::make_shared<ServerClock>([] { return qint64(0); }));
    ASSERT_FALSE(watch.has_value());
    EXPECT_EQ(watch.error(), "There is no X display to capture.");
}

} // namespace
