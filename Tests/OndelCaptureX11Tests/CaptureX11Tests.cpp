/*
 * Runs a real engine process through whole screen captures and judges them by the files left
 * behind and by pixels of the finished movie. Commands go in through the engine's client, while
 * keys, pointer moves and coloured windows go in over an X connection the test owns. A capture
 * test typically starts a capture, acts on the screen, waits for the raw recording to grow so that
 * the action is in it, and stops. A helper program then reads the movie back, once for its facts
 * and once for a frame near its end, and that frame is checked at the coordinates where the test
 * drew.
 */
#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <csignal>

namespace {

// Keys and pointer as a person gives them, through XTEST, and windows of another application, on the test's
// own connection.
class Desk {
public:
    // A null name makes xcb take the display from DISPLAY, which must therefore be set before a
    // Desk is built. The first screen of that display is the one used.
    Desk() : m_c(xcb_connect(nullptr, nullptr)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~Desk() { xcb_disconnect(m_c); }

    // A detail of 0 makes the motion absolute on the root window, so earlier moves do not add up.
    // The protocol carries 16-bit coordinates.
    void moveTo(int x, int y) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, qint16(x), qint16(y), 0);
        sync();
    }
    // Presses or releases in list order, and returns once the server has processed them all.
    void keys(const QList<quint32>& keysyms, bool down) {
        for (quint32 keysym : keysyms)
            xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // A plain window of one colour, placed by the test (no window manager runs).
    xcb_window_t colouredWindow(const QRect& at, quint32 rgb) {
        const xcb_window_t w = xcb_generate_id(m_c);
        // The values must follow the bit order of the mask: background pixel first, then
        // override-redirect. The colour is used directly as a pixel value, so 0x00c800 gives green
        // 200 where the root visual is laid out as 0xRRGGBB. The window is not destroyed by hand;
        // it goes when the connection closes.
        const quint32 values[] = {rgb, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_screen->root, qint16(at.x()), qint16(at.y()), quint16(at.width()),
                          quint16(at.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_c, w);
        sync();
        return w;
    }
    // Button 1 goes down and up wherever the pointer is, so the pointer has to be moved first.
    void click() {
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // The window's button presses reach this connection.
    void listenForClicks(xcb_window_t w) {
        // X offers a press to the topmost window under the pointer and then to its ancestors, not
        // to a sibling lying below. A window covering this one and taking input would therefore
        // keep the press from being counted.
        const quint32 mask = XCB_EVENT_MASK_BUTTON_PRESS;
        xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    // Empties the event queue without blocking and adds to a running total, so it can be polled: a
    // press seen in one call still counts in the next.
    int clicksOn(xcb_window_t w) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit of the type marks events sent by another client, so it is masked off
            // before comparing.
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS && reinterpret_cast<xcb_button_press_event_t*>(event)->event == w)
                ++m_clicks;
            std::free(event);
        }
        return m_clicks;
    }
    // A mapped top-level window of that name.
    bool shows(const QByteArray& title) {
        // Looks at the root's direct children, which is where top-level windows are as long as no
        // window manager puts them in frames. No reply counts as not shown.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_screen->root), nullptr), &std::free);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            // A window can vanish between the tree query and this one; its reply is then null and
            // the search goes on. The length of 64 is in four-byte units, so up to 256 bytes of
            // the name are read.
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
                xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr),
                &std::free);
            if (!name || QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                                    xcb_get_property_value_length(name.get())) != title)
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr), &std::free);
            // A window that exists but is unmapped does not count, and the loop goes on in case
            // another one has the same name.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return true;
        }
        return false;
    }
    void moveWindow(xcb_window_t w, QPoint to) {
        // X comes before y, as the mask's bits are ordered. The size is left as it was.
        const quint32 values[] = {quint32(to.x()), quint32(to.y())};
        xcb_configure_window(m_c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        sync();
    }

private:
    // Turns a keysym into the first keycode that carries it in any column of the server's keyboard
    // table. With a lowest keycode of 8, a match in row 30 gives 38. The result is 0, which is no
    // valid keycode, when the table cannot be read or lacks the keysym.
    xcb_keycode_t keycodeOf(quint32 keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        // Both ends are included: keycodes 8 to 255 make 248 rows, which still fits the request's
        // one-byte count.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, quint8(count)), nullptr), &std::free);
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < map->keysyms_per_keycode; ++i)
                if (syms[k * map->keysyms_per_keycode + i] == keysym) return xcb_keycode_t(setup->min_keycode + k);
        return 0;
    }
    // A round trip: the server handles one connection's requests in order, so this reply means
    // that everything sent before it has been processed. It does not mean that the engine has read
    // the resulting events yet.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen;
    int m_clicks = 0;
};

// X keysyms of the left-hand modifier keys. Latin letters need no constant, as their keysym equals
// their character code.
constexpr quint32 controlKey = 0xffe3, altKey = 0xffe9, shiftKey = 0xffe1;
// The modifiers come before the letter, so they are already down when the letter is pressed.
const QList<quint32> penKeys{controlKey, altKey, shiftKey, 'd'};
const QList<quint32> pinKeys{controlKey, altKey, shiftKey, 'n'};

struct Rgba {
    int r = 0, g = 0, b = 0;
};

// One picture written by the helper's "frames": top row first, four bytes a pixel.
struct Picture {
    int width = 0, height = 0;
    QByteArray bytes;
    Rgba at(int x, int y) const {
        // Rows follow each other without padding: (450, 200) in a 1920 wide picture starts at byte
        // (200 * 1920 + 450) * 4 = 1537800. The point must lie inside the picture. The fourth byte
        // is not used.
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + (qsizetype(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // How many pixels of the box around (x, y) pass `test`.
    int count(QPoint centre, int half, const std::function<bool(Rgba)>& test) const {
        // The box includes both edges, so a half of 8 covers 17 x 17 = 289 pixels and a half of 20
        // covers 41 x 41 = 1681. The whole box must lie inside the picture.
        int n = 0;
        for (int y = centre.y() - half; y <= centre.y() + half; ++y)
            for (int x = centre.x() - half; x <= centre.x() + half; ++x) n += test(at(x, y));
        return n;
    }
};

bool inkRed(Rgba c) { return c.r > 190 && c.g < 120 && c.b < 120; }
// A range and not an exact colour: the test's windows are drawn with green 200 and pass above 150,
// which leaves room for the colour to shift on its way through the movie.
bool windowGreen(Rgba c) { return c.g > 150 && c.r < 80 && c.b < 80; }

// Waits up to a minute for the helper and accepts either an object or an array, of which it takes
// the first entry. Output that is empty or not JSON gives an empty object, whose numbers read as
// 0, so a failed run shows up in the callers' checks.
QJsonObject helperJson(const QStringList& arguments) {
    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), arguments);
    helper.waitForFinished(60000);
    const QByteArray out = helper.readAllStandardOutput();
    const QJsonDocument document = QJsonDocument::fromJson(out);
    return document.isArray() && !document.array().isEmpty() ? document.array().first().toObject() : document.object();
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// GoogleTest builds a new fixture for each test, so recordings, settings and the engine's process
// do not carry over from one test to the next.
class OndelCaptureX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure in here also keeps the test's body from running.
        if (!tone.running()) GTEST_SKIP() << "no private PulseAudio server could start here";
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        // The tone is the microphone; the pointer's position and the camera stay as the test puts them.
        ASSERT_TRUE(command({{"command", "settings-set"}, {"key", "microphone"}, {"value", "tone"}}));
        ASSERT_TRUE(command({{"command", "settings-set"}, {"key", "capture.follow_camera"}, {"value", "off"}}));
    }

    OndelResult<QJsonObject> command(const QJsonObject& object) { return engine.command(object); }
    OndelResult<QJsonObject> capture(const char* action) { return command({{"command", "pennet-capture"}, {"action", action}}); }
    // Lies under the folder given to the engine as XDG_VIDEOS_DIR. While it does not exist,
    // listings of it are simply empty.
    QString movies() const { return videos.filePath(QStringLiteral("Quorlin")); }
    // Empty when there is no raw recording; with several, the first by name. A test that captures
    // repeatedly has to clear away the earlier one.
    QString rawRecording() const {
        const QStringList raw = QDir(movies()).entryList({QStringLiteral("*.recording.mkv")}, QDir::Files);
        return raw.isEmpty() ? QString() : QDir(movies()).filePath(raw.first());
    }
    // Waits until the recording has grown: frames after everything done so far are in it.
    bool recordingGrows() {
        // The path and size are read anew at each poll, so no cached size is compared. If no
        // recording exists yet, the count starts from 0.
        const qint64 before = QFileInfo(rawRecording()).size();
        return waitUntil([&] { return QFileInfo(rawRecording()).size() > before + 200; }, 10000);
    }

    // The order of the members matters. The folders and the sound server come before the engine
    // because its environment is filled from them, and since destruction runs backwards they also
    // outlive it.
    QTemporaryDir home;
    QTemporaryDir videos;
    // The sine source is what the microphone setting "tone" names, so a capture has a steady sound
    // to record without any hardware.
    PrivateSoundServer tone{{QStringLiteral("module-null-sink sink_name=speakers"),
                             QStringLiteral("module-sine-source source_name=tone frequency=440")}};
    EngineProcess engine{EngineProcess::Options{.soundServer = false, .display = true, .environment = [this](QProcessEnvironment& env) {
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(tone.server()));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_VIDEOS_DIR"), videos.path());
    }}};
    Desk desk;

    // Stops the capture, waits for its movie and reads the movie's facts and its picture 150 ms before the end.
    void stopAndWatch(QJsonObject& probe, Picture& last) {
        // The assertions here return from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on to read pixels from an empty
        // picture.
        ASSERT_TRUE(capture("stop")) << engine.log().toStdString();
        // Exactly one file, and that an .mp4, means the raw recording and the plan have gone as
        // well. The long limit leaves time for the export.
        ASSERT_TRUE(waitUntil([&] { return filesIn(movies()).size() == 1 && filesIn(movies()).first().endsWith(u".mp4"); }, 180000))
            << filesIn(movies()).join(u", ").toStdString() << engine.log().toStdString();
        const QString movie = QDir(movies()).filePath(filesIn(movies()).first());
        EXPECT_TRUE(QFileInfo(movie).fileName().startsWith(u"Capture 20"));
        probe = helperJson({QStringLiteral("probe"), movie});
        const int durationMs = probe.value("durationMs").toInt();
        // Guards the subtraction below: a movie of 4000 ms is read at 3850 ms. A probe that failed
        // gives 0 and stops here too.
        ASSERT_GT(durationMs, 1000);
        // Removed with its contents when this function returns, so the frame's bytes are read into
        // the picture before that.
        QTemporaryDir frames;
        const QJsonObject frame = helperJson({QStringLiteral("frames"), movie, QStringLiteral("--out-dir"), frames.path(),
                                              QStringLiteral("--at"), QString::number(durationMs - 150)});
        ASSERT_EQ(frame.value("width").toInt(), 1920);
        last = Picture{1920, 1080, readFileBytes(frame.value("file").toString())};
        // With the width checked above, 8294400 bytes confirm the height too and make every point
        // of a 1920 x 1080 picture readable.
        ASSERT_EQ(last.bytes.size(), 1920 * 1080 * 4);
    }
};

// Stops a process, as a loaded machine leaves it without a turn, until the guard goes.
class Stopped {
public:
    // SIGSTOP cannot be caught or ignored, but kill() may return before the process has come to
    // rest, so a test waits for takesEffect() before relying on it.
    explicit Stopped(qint64 pid) : m_pid(pid_t(pid)) { ::kill(m_pid, SIGSTOP); }
    // Runs on an early return from a failed assertion as well, so the process is not left stopped.
    ~Stopped() { ::kill(m_pid, SIGCONT); }
    // The kernel has stopped it.
    bool takesEffect() const {
        return waitUntil([&] {
            const QByteArray stat = readFileBytes(QStringLiteral("/proc/%1/stat").arg(m_pid));
            // The state letter follows the process name, which stands in parentheses and may
            // itself contain spaces or a parenthesis, hence the last one. In "123 (engine) T 1" it
            // is at index 11 and the state at 13.
            const qsizetype end = stat.lastIndexOf(')');
            return end > 0 && stat.size() > end + 2 && stat.at(end + 2) == 'T';
        });
    }

private:
    pid_t m_pid;
};

TEST_F(OndelCaptureX11, AStrokeAPinAndAMovedWindowEndUpInTheAnnotatedMovieWithSound) {
    const xcb_window_t window = desk.colouredWindow(QRect(60, 700, 200, 150), 0x00c800);
    // The pointer is at the stroke's start before the pen keys go down, so no ink leads in from
    // somewhere else.
    desk.moveTo(400, 200);
    ASSERT_TRUE(capture("start")) << engine.log().toStdString();
    EXPECT_EQ(awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); })->captureState, "recording");
    ASSERT_TRUE(recordingGrows());

    // A second start is refused and leaves the running capture alone.
    EXPECT_EQ(capture("start"), OndelResult<QJsonObject>(std::unexpected(OndelClientError::refused("busy", "A capture is already running."))));

    // The pen keys held while the pointer moves draw a stroke from (400, 200) to (1000, 200).
    desk.keys(penKeys, true);
    // 31 positions 20 pixels apart, taking at least 465 ms. The x values 450 and 950 checked later
    // fall between two of them, so they are red only if the positions are joined.
    for (int x = 400; x <= 1000; x += 20) {
        desk.moveTo(x, 200);
        QThread::msleep(15); // the hand's pace
    }
    desk.keys(penKeys, false);
    desk.moveWindow(window, QPoint(1400, 700));
    // The pen keys are already up, so this move leaves no ink, and the pin goes where the pointer
    // now rests.
    desk.moveTo(500, 500);
    desk.keys(pinKeys, true);
    desk.keys(pinKeys, false);
    // The picture is taken 150 ms before the movie's end, so the capture has to run on past the
    // pin for the pin to be in it.
    ASSERT_TRUE(recordingGrows());
    ASSERT_TRUE(recordingGrows());

    // The movie is made from the recording and the plan, which go once it is there.
    QJsonObject probe;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(stopAndWatch(probe, picture));
    // Polled, since the movie can be in place before the engine reports that it is idle.
    EXPECT_TRUE(waitUntil([&] {
        return awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); })->captureState == u"idle";
    }));
    EXPECT_EQ(probe.value("width").toInt(), 1920);
    EXPECT_EQ(probe.value("height").toInt(), 1080);
    EXPECT_EQ(probe.value("fps").toDouble(), 30);
    EXPECT_EQ(probe.value("audioTracks").toInt(), 1);

    // The last frames: the stroke is still there, the pin too, and the window where it went.
    for (const int x : {450, 700, 950}) EXPECT_TRUE(inkRed(picture.at(x, 200))) << "stroke at x " << x;
    EXPECT_FALSE(inkRed(picture.at(700, 240))) << "the stroke is a line, not a band";
    EXPECT_GT(picture.count({500, 500}, 8, inkRed), 100) << "the pin";
    // The window is 200 x 150, so its centre went from (160, 775) to (1500, 775). More than 1500
    // of the box's 1681 pixels must be green.
    EXPECT_GT(picture.count({1500, 775}, 20, windowGreen), 1500) << "the window where it went";
    EXPECT_EQ(picture.count({160, 775}, 20, windowGreen), 0) << "the window where it was";
}

TEST_F(OndelCaptureX11, InkDrawnWhileTheEngineGetsNoTurnIsWholeAndWhereItWasDrawn) {
    desk.moveTo(400, 200);
    ASSERT_TRUE(capture("start")) << engine.log().toStdString();
    ASSERT_TRUE(recordingGrows());

    {
        // The engine reads the keys and the pointer only after the stroke and the pin are done and the pointer has
        // gone on: a V from (400, 200) down to (700, 500) and up to (1000, 200), and a pin at (1300, 600).
        const Stopped engineStopped(engine.pid());
        // Without this wait the engine might still read the first keys as they happen, and the
        // test would not show what it is for.
        ASSERT_TRUE(engineStopped.takesEffect());
        desk.keys(penKeys, true);
        for (int x = 400; x <= 1000; x += 20) {
            // Down and up again at 45 degrees: x 400 gives y 200, x 700 gives 500 and x 1000 gives
            // 200.
            desk.moveTo(x, 200 + 300 - std::abs(x - 700));
            QThread::msleep(15); // the hand's pace
        }
        desk.keys(penKeys, false);
        desk.moveTo(1300, 600);
        desk.keys(pinKeys, true);
        desk.keys(pinKeys, false);
        // Moves on while the engine is still stopped, so a position asked for on waking would be
        // (1700, 900) and can be told from the one at the pin's key press.
        desk.moveTo(1700, 900);
    }
    ASSERT_TRUE(recordingGrows());
    ASSERT_TRUE(recordingGrows());

    QJsonObject probe;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(stopAndWatch(probe, picture));
    // The ends, the corner and the middle of both arms. The middles lie between sampled positions:
    // (550, 350) is halfway from (540, 340) to (560, 360).
    for (const QPoint at : {QPoint(400, 200), QPoint(550, 350), QPoint(700, 500), QPoint(850, 350), QPoint(1000, 200)})
        EXPECT_TRUE(inkRed(picture.at(at.x(), at.y()))) << "the stroke at " << at.x() << ", " << at.y();
    EXPECT_FALSE(inkRed(picture.at(700, 200))) << "the stroke goes round the corner, not straight across";
    EXPECT_GT(picture.count({1300, 600}, 8, inkRed), 100) << "the pin where it was put";
    EXPECT_EQ(picture.count({1700, 900}, 30, inkRed), 0) << "no ink where the pointer was when the engine looked";
}

TEST_F(OndelCaptureX11, TheInkShowsOnlyWhileDrawingAndClicksOnItReachTheWindowUnder) {
    // Covers x 300 to 700 and y 300 to 500, so the whole stroke along y 400 lies over it and a
    // click on the ink is also a click above this window.
    const xcb_window_t window = desk.colouredWindow(QRect(300, 300, 400, 200), 0x00c800);
    desk.listenForClicks(window);
    desk.moveTo(350, 400);
    ASSERT_TRUE(capture("start")) << engine.log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return desk.shows("Annotate Capture"); })) << "the pill";
    EXPECT_FALSE(desk.shows("Annotate Ink"));

    desk.keys(penKeys, true);
    for (int x = 350; x <= 650; x += 30) {
        desk.moveTo(x, 400);
        QThread::msleep(15);
    }
    ASSERT_TRUE(waitUntil([&] { return desk.shows("Annotate Ink"); }));
    desk.moveTo(500, 400); // on the ink
    // The pen keys are still held, because the ink's window goes away once they are released.
    desk.click();
    EXPECT_TRUE(waitUntil([&] { return desk.clicksOn(window) == 1; })) << "the click went to the ink";
    desk.keys(penKeys, false);
    EXPECT_TRUE(waitUntil([&] { return !desk.shows("Annotate Ink"); }));
    ASSERT_TRUE(capture("stop"));
}

TEST_F(OndelCaptureX11, TheEngineQuittingMidCaptureKeepsTheRecordingAndItsPlan) {
    ASSERT_TRUE(capture("start")) << engine.log().toStdString();
    ASSERT_TRUE(recordingGrows());
    ASSERT_TRUE(recordingGrows());
    const QString raw = rawRecording();
    // An orderly end, with exit code 0, and no stop command beforehand.
    ASSERT_EQ(engine.terminate(), 0);

    EXPECT_TRUE(QFileInfo::exists(raw));
    // The raw file must be readable as it was left, with a duration and a size.
    const QJsonObject probe = helperJson({QStringLiteral("probe"), raw});
    EXPECT_GT(probe.value("durationMs").toInt(), 0);
    EXPECT_EQ(probe.value("width").toInt(), 1920);
    // Swaps the ending: "X.recording.mkv" has its plan in "X.plan.json" beside it.
    const QString plan = raw.chopped(int(QStringLiteral(".recording.mkv").size())) + QStringLiteral(".plan.json");
    const QJsonObject planned = QJsonDocument::fromJson(readFileBytes(plan)).object();
    EXPECT_EQ(planned.value("video").toString(), raw);
    EXPECT_EQ(planned.value("fps").toInt(), 30);
}

// The engine is killed during a capture, whose recording its status names. The next engine on the same folder
// removes the recording when nothing is in it and keeps it when frames are, or when it is no movie it can read.
TEST_F(OndelCaptureX11, AfterAnEngineKilledMidCaptureTheNextRemovesARecordingWithNothingInIt) {
    // Expected to exist while a capture runs, and to be gone once the next engine has started.
    const QString note = engine.file(QStringLiteral("capture-under-way.json"));
    struct Case {
        const char* label;
        bool frames; // written before the kill
        bool kept;
    } cases[] = {
        {"killed before its first frames were written", false, false},
        {"killed once frames were written", true, true},
        {"a recording that is no movie", false, true},
    };
    // Each round ends with a freshly started engine and no recording, which is what the next round
    // begins with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(capture("start")) << engine.log().toStdString();
        const QString raw = rawRecording();
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_EQ(awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); })->captureRecording, raw);
        EXPECT_TRUE(QFileInfo::exists(note));
        if (c.frames) {
            ASSERT_TRUE(recordingGrows());
        }
        engine.kill();
        ASSERT_TRUE(QFileInfo::exists(raw));
        if (!c.frames) {
            // Confirms that the kill came early enough; with frames already written, the case
            // would test something else.
            EXPECT_LT(QFileInfo(raw).size(), 4096) << "the recording's header, no frame yet";
        }
        // Done while no engine runs. The file is then larger than the 4096 bytes allowed for a
        // bare header, yet is no movie either.
        if (c.kept && !c.frames) writeFileBytes(raw, QByteArray(5000, 'x'));

        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        EXPECT_EQ(QFileInfo::exists(raw), c.kept) << engine.log().toStdString();
        EXPECT_FALSE(QFileInfo::exists(note));
        // A kept recording would otherwise be found by rawRecording() in the next round in place
        // of the new one.
        QFile::remove(raw);
    }
}

TEST_F(OndelCaptureX11, AFailedExportKeepsTheRecordingWithItsPlanAndSaysWhy) {
    ASSERT_TRUE(capture("start")) << engine.log().toStdString();
    ASSERT_TRUE(recordingGrows());
    // Something in the movie's place that cannot be replaced by a file.
    const QString raw = rawRecording();
    const QString base = raw.chopped(int(QStringLiteral(".recording.mkv").size()));
    // Makes a folder at the movie's own path, with another inside it. A file cannot be renamed
    // onto a folder, and a folder that is not empty cannot simply be removed. It has to be there
    // before the stop, which sets off the export.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral(".mp4/inside")));
    ASSERT_TRUE(capture("stop"));

    ASSERT_TRUE(waitUntil([&] {
        return awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); })->captureState == u"idle";
    }, 180000));
    EXPECT_TRUE(QFileInfo::exists(raw));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".plan.json")));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral(".mp4")).isDir());
    QString log;
    EXPECT_TRUE(waitUntil([&] {
        // Gathered over the polls, so the message is found even if the log arrives in pieces.
        log += engine.log();
        return log.contains(QStringLiteral("The export failed:"));
    })) << log.toStdString();
}

TEST_F(OndelCaptureX11, StopAndToggleWithoutACaptureSayWhatIsGoingOn) {
    EXPECT_EQ(capture("stop"), OndelResult<QJsonObject>(std::unexpected(OndelClientError::refused("not-recording", "No capture is running."))));
    // The same action starts a capture here, where none runs, and ends it below.
    ASSERT_TRUE(capture("toggle"));
    ASSERT_TRUE(recordingGrows());
    ASSERT_TRUE(capture("toggle"));
    EXPECT_TRUE(waitUntil([&] { return filesIn(movies()).size() == 1 && filesIn(movies()).first().endsWith(u".mp4"); }, 180000))
        << filesIn(movies()).join(u", ").toStdString();
}

TEST(OndelCaptureWithoutDisplay, AStartIsRefusedWithTheReason) {
    // Built with default options and outside the fixture, whose Desk needs an X display to connect
    // to.
    EngineProcess engine;
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(engine.command({{"command", "pennet-capture"}, {"action", "start"}}),
              OndelResult<QJsonObject>(std::unexpected(OndelClientError::refused("no-display", "There is no X display to capture."))));
    // Not "idle": the status itself tells a client that no capture can be started here.
    EXPECT_EQ(awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); })->captureState, "unavailable");
}

} // namespace
