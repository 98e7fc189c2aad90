#include "EngineProcess.h"
#include "OpenboxDesk.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The engine's pill as the X server has it: a top-level window named "Dictation" that is mapped.
struct PillWindow {
    xcb_window_t window;
    QRect frame;
};

std::optional<PillWindow> pillWindow(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr), &std::free);
        if (!name || QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                                xcb_get_property_value_length(name.get())) != "Dictation")
            continue;
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
        if (geometry) return PillWindow{w, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
    }
    return std::nullopt;
}

std::optional<QRect> pillOnScreen(xcb_connection_t* c) {
    const auto pill = pillWindow(c);
    return pill ? std::optional(pill->frame) : std::nullopt;
}

struct Look {
    int red = 0;   // the recording dot
    int white = 0; // the spinner's arc, the meter's bars
};

Look lookOf(const QRect& area) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    Look look;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 110 && c.blue() < 110) ++look.red;
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++look.white;
        }
    return look;
}

class OndelPillX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
        ASSERT_TRUE(desk.startWindowManager());
        // Two screens; the pointer is on the right one.
        ASSERT_TRUE(desk.setMonitors({"960x1080+0+0", "960x1080+960+0"}));
        xcb_warp_pointer(desk.connection(), XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(desk.connection())).data->root,
                         0, 0, 0, 0, 1500, 500);
        xcb_flush(desk.connection());
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
    }
    bool waitForPill(bool shown, int ms = 5000) {
        return waitUntil([&] { return pillOnScreen(desk.connection()).has_value() == shown; }, ms);
    }

    OpenboxDesk desk;
    EngineProcess engine{EngineProcess::Options{.display = true}};
};

TEST_F(OndelPillX11, ThePillShowsTheRecordingThenTheSpinnerAndClosesOnDone) {
    auto& client = engine.client();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.startDictation(false, std::nullopt, std::nullopt, done); }));
    ASSERT_TRUE(waitForPill(true));
    const QRect frame = *pillOnScreen(desk.connection());
    EXPECT_EQ(frame, QRect(960 + (960 - 84) / 2, 1080 - 14 - 30, 84, 30)) << "bottom centre of the screen under the pointer";
    ASSERT_TRUE(waitUntil([&] { return lookOf(frame).red > 20; }, 3000)) << "the red dot";

    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.holdHUD(60, done); }));
    (void)awaitResult<QString>([&](auto done) { client.stopDictation(done); }, 75000); // nothing was said
    ASSERT_TRUE(waitUntil([&] {
        const Look look = lookOf(frame);
        return look.red == 0 && look.white > 10;
    }, 3000)) << "the spinner";
    ASSERT_TRUE(waitForPill(true, 0));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.releaseHUD(HUDOutcome::done, done); }));
    EXPECT_TRUE(waitForPill(false));
}

// What the X server tells of one window's mapping, as xev shows it: on a connection of its own.
class MapWatch {
public:
    explicit MapWatch(xcb_window_t window) : m_window(window), m_c(xcb_connect(nullptr, nullptr)) {
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &events);
        // The selection is in place once a round trip has come back.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~MapWatch() { xcb_disconnect(m_c); }
    // "map" and "unmap", in order, as they came.
    QStringList changes() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t*>(event)->window == m_window) m_seen << "map";
            if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_window) m_seen << "unmap";
            std::free(event);
        }
        return m_seen;
    }

private:
    xcb_window_t m_window;
    xcb_connection_t* m_c;
    QStringList m_seen;
};

TEST_F(OndelPillX11, AStopTurnsTheRecordingPillIntoTheSpinnerWithoutHidingItInBetween) {
    auto& client = engine.client();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(awaitResult<void>([&](auto done) { client.startDictation(false, std::nullopt, std::nullopt, done); }));
        ASSERT_TRUE(waitForPill(true));
        MapWatch watch(pillWindow(desk.connection())->window);
        // No hold: the spinner lasts while the engine works on the text, then the pill goes.
        (void)awaitResult<QString>([&](auto done) { client.stopDictation(done); }, 75000); // nothing was said
        ASSERT_TRUE(waitForPill(false));
        EXPECT_TRUE(waitUntil([&] { return !watch.changes().isEmpty(); }, 2000));
        EXPECT_EQ(watch.changes(), QStringList{"unmap"}) << "hidden once, at the end";
    }
}

TEST_F(OndelPillX11, AHoldThatRunsOutClosesThePill) {
    auto& client = engine.client();
    // Timed from before the request: the engine cannot begin the hold earlier, however slow its answer.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.holdHUD(0.5, done); }));
    ASSERT_TRUE(waitForPill(true));
    ASSERT_TRUE(waitForPill(false, 10000));
    EXPECT_GE(clock.elapsed(), 450) << "the hold's half second (a coarse timer may end it a little early)";
    // A renewed hold keeps it past the end of the first: once the first hold's answer is in, its end is at most
    // half a second away; the second hold lasts far beyond that.
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.holdHUD(0.5, done); }));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.holdHUD(4, done); }));
    ASSERT_TRUE(waitForPill(true));
    waitUntil([&] { return sinceFirst.elapsed() > 800; }, 10000); // past the first hold's end
    EXPECT_TRUE(pillOnScreen(desk.connection()).has_value()) << "past the first hold's end";
    EXPECT_TRUE(waitForPill(false, 15000));
}

} // namespace
