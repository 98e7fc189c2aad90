/*
 * Follows an error from the recording controller to the pill on the screen. RecordingController
 * holds the state, reports each change through onStateChanged and returns to idle after
 * resetDelayMs; the panel tests forward that callback to RecorderHUDPanel::update. The panel takes
 * its size and place from the RecorderHUDLayout functions and dismisses itself after its own
 * autoDismissMs. The two delays are independent, so the panel tests make the controller's long to
 * see the panel's alone.
 */
#include "VoiceTranscription/RecorderHUDLayout.h"
#include "VoiceTranscription/RecorderHUDPanel.h"
#include "VoiceTranscription/RecordingController.h"

#include "Support/ExpectedLog.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RecordingController, AnErrorReturnsToIdleOnceAfterTheLatestOfABurst) {
    LogCapture log(QStringLiteral("com.quorlin.VoiceTranscription"));
    RecordingController controller;
    controller.resetDelayMs = 300;
    QList<RecordingState> told;
    controller.onStateChanged = [&](const RecordingState& s) { told.append(s); };
    QElapsedTimer clock;
    clock.start();
    controller.showError("first");
    // Shorter than the 300 ms delay, so the first error's reset is still pending when the second
    // error arrives.
    waitUntil([] { return false; }, 200);
    controller.showError("second");
    EXPECT_EQ(controller.state(), RecordingState::error("second"));
    ASSERT_TRUE(waitUntil([&] { return !controller.state().isError(); }, 3000));
    // The second error restarts the delay: 200 + 300 = 500 ms from the start, with 10 ms allowed
    // for timer tolerance.
    EXPECT_GE(clock.elapsed(), 490) << "300 ms after the second error, not after the first";
    // Longer than one delay, so a leftover reset from the first error would add another idle to
    // the list.
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(told, (QList<RecordingState>{RecordingState::error("first"), RecordingState::error("second"), RecordingState::idle()}));
    EXPECT_EQ(log.count("Dictation failed: first"), 1);
    EXPECT_EQ(log.count("State: error(\"second\")"), 1);
    EXPECT_EQ(log.count("State: idle"), 1);
}

TEST(RecordingController, WorksWithoutAListenerAndWhenReleasedEarly) {
    const ExpectedLog dictationFailed(QStringLiteral("com.quorlin.VoiceTranscription.RecordingController"),
                                      QStringLiteral("Dictation failed"));
    auto controller = std::make_unique<RecordingController>();
    controller->resetDelayMs = 100;
    controller->showError("x");
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isError(); }, 3000));
    controller->showError("y");
    controller.reset(); // the pending reset goes with it
    // Twice the reset delay, with the controller already gone: a timer that outlived it would fire
    // in this wait.
    waitUntil([] { return false; }, 200);
    // The message is part of the comparison, so two errors with different texts are different
    // states.
    EXPECT_NE(RecordingState::error("a"), RecordingState::error("b"));
    EXPECT_EQ(RecordingState::idle(), RecordingState::idle());
}

TEST(RecorderHUDLayout, SizeFitsTheMessageInAtMostTwoLines) {
    const QFont font = RecorderHUDLayout::errorFont();
    const QFontMetricsF metrics(font);
    EXPECT_EQ(RecorderHUDLayout::size(RecordingState::idle(), font), QSize(40, 10));

    const QString shortMessage = QStringLiteral("No speech heard");
    const QSize shortSize = RecorderHUDLayout::size(RecordingState::error(shortMessage), font);
    // The text is measured wrapped within 305, rounded up, and 59 is added for the rest of the
    // pill: a text 100.2 wide gives 101 + 59 = 160.
    EXPECT_EQ(shortSize.width(), int(std::ceil(metrics.boundingRect(QRectF(0, 0, 305, 10000), Qt::TextWordWrap, shortMessage).width())) + 59);
    EXPECT_EQ(shortSize.height(), 34) << "one line is below the minimum height";

    const QString longMessage = QString("The voice engine keeps quitting. It exited with status 3. ").repeated(6);
    const QSize longSize = RecorderHUDLayout::size(RecordingState::error(longMessage), font);
    const int lineHeight = int(std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()));
    EXPECT_EQ(longSize.width(), 360);
    // The width stops at 360 and the height at two lines, however many the text would need: a line
    // height of 16 gives 2 * 16 + 18 = 50.
    EXPECT_EQ(longSize.height(), 2 * lineHeight + 18);
}

TEST(RecorderHUDLayout, ThePillSitsCentred14AboveTheWorkAreaOfThePointersScreen) {
    const QRect workArea(1920, 0, 1920, 1050);
    // Centred within the work area, not the whole desktop: 1920 + (1920 - 200) / 2 = 2780.
    EXPECT_EQ(RecorderHUDLayout::frame(QSize(200, 34), workArea), QRect(2780, 1050 - 14 - 34, 200, 34));
    EXPECT_EQ(RecorderHUDLayout::frame(QSize(41, 10), QRect(0, 0, 100, 100)).x(), 30) << "29.5 rounds away from zero";

    // Each pair is a screen's whole frame, then its work area. The pointer is looked up in the
    // first and the second is returned; the last argument of anchor() is the index of the primary
    // screen.
    const QList<std::pair<QRect, QRect>> screens{{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
                                                 {QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040)}};
    EXPECT_EQ(RecorderHUDLayout::anchor(QPoint(2500, 500), screens, 0), QRect(1920, 0, 1920, 1040));
    // y = 10 lies above this screen's work area, which begins at 30, but inside its frame, so the
    // first screen is still chosen over the primary.
    EXPECT_EQ(RecorderHUDLayout::anchor(QPoint(100, 10), screens, 1), QRect(0, 30, 1920, 1050)) << "the whole frame counts";
    EXPECT_EQ(RecorderHUDLayout::anchor(QPoint(-50, -50), screens, 1), QRect(1920, 0, 1920, 1040)) << "else the primary";
    EXPECT_FALSE(RecorderHUDLayout::anchor(QPoint(0, 0), {}, 0));
}

TEST(RecorderHUDPanel, ShowsAnErrorThenCollapsesAndHides) {
    const ExpectedLog dictationFailed(QStringLiteral("com.quorlin.VoiceTranscription.RecordingController"),
                                      QStringLiteral("Dictation failed"));
    if (!QGuiApplication::primaryScreen()) GTEST_SKIP() << "no screen";
    RecordingController controller;
    RecorderHUDPanel panel(controller);
    panel.autoDismissMs = 300;
    controller.onStateChanged = [&](const RecordingState& s) { panel.update(s); };
    // Keeps the controller in its error state for the whole test, so the panel disappears through
    // its own timer and not through a change to idle.
    controller.resetDelayMs = 5000;
    controller.showError("No speech heard");
    ASSERT_TRUE(panel.isVisible());
    const QRect anchor = panel.anchor();
    const QSize expected = RecorderHUDLayout::size(controller.state());
    EXPECT_EQ(panel.targetFrame(), RecorderHUDLayout::frame(expected, anchor));
    // The pill reaches its target only after a while, so its geometry is waited for, whereas
    // targetFrame() is right at once.
    EXPECT_TRUE(waitUntil([&] { return panel.pill()->geometry() == panel.targetFrame(); }, 3000)) << "grows to fit";
    EXPECT_FALSE(panel.pill()->collapsed);

    controller.showError(QString("A much longer message that wraps onto a second line of the pill. ").repeated(3));
    EXPECT_EQ(panel.anchor(), anchor) << "a second error stays on the first screen";
    EXPECT_TRUE(waitUntil([&] { return panel.targetFrame().width() == 360; }, 3000)) << "re-measured once stored";

    EXPECT_TRUE(waitUntil([&] { return !panel.isVisible(); }, 3000)) << "dismissed 300 ms after the latest error";
    EXPECT_TRUE(panel.pill()->collapsed);
}

TEST(RecorderHUDPanel, ANewErrorDuringTheCollapseKeepsThePillAndHideEndsItAtOnce) {
    const ExpectedLog dictationFailed(QStringLiteral("com.quorlin.VoiceTranscription.RecordingController"),
                                      QStringLiteral("Dictation failed"));
    if (!QGuiApplication::primaryScreen()) GTEST_SKIP() << "no screen";
    RecordingController controller;
    RecorderHUDPanel panel(controller);
    panel.autoDismissMs = 100;
    controller.resetDelayMs = 5000;
    controller.onStateChanged = [&](const RecordingState& s) { panel.update(s); };
    controller.showError("first");
    ASSERT_TRUE(waitUntil([&] { return panel.pill()->collapsed; }, 3000)) << "the collapse began";
    // Raised before the second error, so that error's own dismissal cannot begin during the wait
    // below.
    panel.autoDismissMs = 5000;
    controller.showError("second");
    // The old collapse must not finish and hide the panel now that it shows the second error.
    waitUntil([] { return false; }, 250); // past the old collapse's end
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.pill()->collapsed);
    panel.hide();
    // Checked without a wait: hide() does not go through the collapse first.
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
