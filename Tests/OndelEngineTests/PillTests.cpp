/*
 * Checks the recording pill's place, its states and its level meter, then the filter for meeting
 * titles. The pill shows one state at a time, drawn from three inputs: recording, finishing and a
 * timed hold. Recording wins over the other two, and the pill hides when none is left.
 */
#include "ondel/Meetings.h"
#include "ondel/RecordingPill.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace ondel;

namespace {

using State = RecordingPill::State;

TEST(OndelPill, SitsAtTheBottomCentreOfTheWorkArea) {
    struct Case {
        QRect workArea;
        QRect expected;
    };
    // The pill is 84 by 30 and ends 14 above the area's bottom. For the second area x is 1920 +
    // (1280 - 84) / 2 = 2518 and y is 25 + 975 - 14 - 30 = 956, so the area's own origin has to be
    // added.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {918, 1036, 84, 30}},
        {{1920, 25, 1280, 975}, {2518, 956, 84, 30}}, // a second screen with a panel at its top
        {{-1280, 0, 1280, 1024}, {-682, 980, 84, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordingPill::frame(c.workArea), c.expected) << c.workArea.x();

    RecordingPill pill;
    ASSERT_NE(pill.window(), nullptr);
    pill.setRecording(true);
    EXPECT_TRUE(pill.window()->isVisible());
    EXPECT_EQ(pill.window()->geometry(), RecordingPill::frame(QGuiApplication::primaryScreen()->availableGeometry()));
    // Clicks pass through to what lies below, and showing the pill leaves the keyboard focus where
    // it was.
    EXPECT_TRUE(pill.window()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(pill.window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(pill.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(OndelPill, RecordingThenTheSpinnerWhileHeldUntilAReleaseOrTheTimeRunsOut) {
    RecordingPill pill;
    QList<State> seen;
    QObject::connect(&pill, &RecordingPill::stateChanged, [&](State s) { seen.append(s); });

    pill.hold(60000); // the hold that comes ahead of the stop
    EXPECT_EQ(pill.state(), State::working);
    pill.setRecording(true);
    EXPECT_EQ(pill.state(), State::recording) << "the recording shows while it runs, held or not";
    pill.setRecording(false);
    pill.setFinishing(true);
    pill.setFinishing(false);
    EXPECT_EQ(pill.state(), State::working) << "held after the transcript";
    pill.release();
    EXPECT_EQ(pill.state(), State::hidden);
    EXPECT_FALSE(pill.window()->isVisible());
    // Four changes for six calls: finishing starts and ends under the hold, where the state is
    // working already, so neither is announced.
    EXPECT_EQ(seen, (QList<State>{State::working, State::recording, State::working, State::hidden}));

    // A hold runs out by itself; a renewal pushes the end out.
    pill.hold(400);
    // A condition that is never true makes this a plain wait. The check below comes about 800 ms
    // after the first hold, past its 400 ms end but before the renewed one at about 2200 ms.
    waitUntil([] { return false; }, 200);
    pill.hold(2000);
    waitUntil([] { return false; }, 600);
    EXPECT_EQ(pill.state(), State::working) << "the renewal counts from its own arrival";
    EXPECT_TRUE(waitUntil([&] { return pill.state() == State::hidden; }, 5000));

    // Without a hold the spinner lasts as long as the engine works on the text.
    pill.setFinishing(true);
    EXPECT_EQ(pill.state(), State::working);
    pill.setFinishing(false);
    EXPECT_EQ(pill.state(), State::hidden);
}

TEST(OndelPill, TheLevelFollowsLoudnessOnASixtyDecibelScale) {
    // A tenth of a second at 16 kHz, low byte first: 440 Hz fits in 44 whole cycles, so no cut-off
    // wave shifts the mean loudness.
    const auto tone = [](double amplitude) {
        QByteArray pcm(3200, '\0');
        for (int i = 0; i < 1600; ++i) {
            const auto v = qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / 16000.0)));
            pcm[2 * i] = char(v & 0xff);
            pcm[2 * i + 1] = char((v >> 8) & 0xff);
        }
        return pcm;
    };
    // Silence and an empty buffer have no finite decibel value, yet must give exactly 0.
    EXPECT_EQ(RecordingPill::levelOf(QByteArray(3200, '\0')), 0.0);
    EXPECT_EQ(RecordingPill::levelOf({}), 0.0);
    // The level is 1 + dB / 60, held at 0 from below: -3 dB gives 0.95, -43 dB about 0.28, and the
    // last tone, near -69 dB, would be negative.
    EXPECT_NEAR(RecordingPill::levelOf(tone(1.0)), 1.0 - 3.0 / 60, 0.01);   // a full-scale sine is -3 dB
    EXPECT_NEAR(RecordingPill::levelOf(tone(0.01)), 1.0 - 43.0 / 60, 0.01); // -43 dB
    EXPECT_EQ(RecordingPill::levelOf(tone(0.0005)), 0.0);                   // below -60 dB
}

TEST(OndelMeetingNames, ATitleKeepsOnlyWhatIsSafeInAFileName) {
    struct Case {
        QString title;
        QString safe;
    };
    // Unwanted characters are dropped, not replaced: "/etc/passwd" closes up. The two blanks left
    // around a dropped "&" become one, letters beyond ASCII stay, and a title may end up empty.
    // The last case pins the limit of 80 characters.
    const Case cases[] = {
        {"Weekly sync", "Weekly sync"},
        {"../../x", "x"},
        {"/etc/passwd", "etcpasswd"},
        {".hidden", "hidden"},
        {"Q3: plan & budget", "Q3 plan budget"},
        {"Überblick_2024-05", "Überblick_2024-05"},
        {"  \t  ", ""},
        {"a\nb", "ab"},
        {QString(100, u'x'), QString(80, u'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(Meetings::safeTitle(c.title), c.safe) << c.title.toStdString();
}

} // namespace
