/*
 * Runs selection captures against a fake pasteboard, key poster and focused window. The focused
 * window decides the path: an ordinary one is sent Ctrl+C and the clipboard is watched for a
 * change, a terminal is sent nothing and its primary selection is read. The answer arrives later
 * through the event loop and is tied to a context object. Tests set up the fakes first, then call
 * `run()` and inspect both the capture and what the fakes recorded.
 */
#include "Platform/SelectionCapture.h"

#include "Support/FakeFocusedWindow.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fakes are shared with the services, so a test can change them between captures and read
// afterwards what was done to them.
struct CaptureFixture {
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<FakeFocusedWindow> windows = std::make_shared<FakeFocusedWindow>();
    QObject context;

    SelectionCapture::Services services() {
        // Only the class name XTerm counts as a terminal here, and 200 is the limit in
        // milliseconds of the wait for a copy.
        return {pasteboard, keys, windows, [](const ActiveWindow& w) { return w.className == QLatin1String("XTerm"); }, 200, 5};
    }
    // Runs one capture to its end; none when it never ended.
    std::optional<SelectionCapture::Capture> run() {
        std::optional<SelectionCapture::Capture> result;
        SelectionCapture::capture(services(), &context, [&](const SelectionCapture::Capture& c) { result = c; });
        EXPECT_FALSE(result.has_value()) << "the answer comes from the event loop, not from inside the call";
        // Turns the event loop until the callback has stored its result. 2000 ms is ten times the
        // copy limit, so an empty result means the capture never answered.
        waitUntil([&] { return result.has_value(); }, 2000);
        return result;
    }
};

} // namespace

TEST(SelectionCapture, OrdinaryWindowsGetOneExactCtrlCAndTheCopyIsWaitedFor) {
    CaptureFixture f;
    f.windows->window = ActiveWindow{7, QStringLiteral("gedit"), QStringLiteral("Gedit")};
    f.pasteboard->primary = QStringLiteral("primary words");
    // Plays the part of the focused window, which answers the stroke by putting its selection on
    // the clipboard.
    f.keys->onStroke = [&](const FakeKeyPoster::Stroke&) { f.pasteboard->setPlainText(QStringLiteral("selected words")); };
    const auto captured = f.run();
    ASSERT_TRUE(captured);
    EXPECT_EQ(f.keys->strokes, (QList<FakeKeyPoster::Stroke>{{SelectionCapture::keyC, SelectionCapture::controlBits}}));
    EXPECT_EQ(f.keys->exactStrokes, 1);
    EXPECT_TRUE(captured->copied);
    EXPECT_EQ(captured->targetWindow, 7u);
    EXPECT_FALSE(captured->targetIsTerminal);
    // For an ordinary window the primary selection is only saved and not offered as the selected
    // text, as it may belong to another program.
    EXPECT_TRUE(captured->primaryText.isEmpty());
    EXPECT_EQ(captured->savedPrimary, QStringLiteral("primary words"));
    // The capture leaves the copied text on the clipboard.
    EXPECT_EQ(f.pasteboard->plainText(), QStringLiteral("selected words"));

    // Nothing selected: the clipboard stays as it was and the wait ends at its limit.
    f.keys->onStroke = {};
    QElapsedTimer clock;
    clock.start();
    // The clipboard still holds the words of the first capture, so `copied` must come from a
    // change during this capture and not from text being there.
    const auto none = f.run();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->copied);
    EXPECT_GE(clock.elapsed(), 200);
}

TEST(SelectionCapture, TerminalsGetNoCtrlCTheirSelectionIsThePrimaryOne) {
    // A primary selection counts as the terminal's own only if that window owns it. Otherwise
    // `primaryText` stays empty, while `savedPrimary` holds the text in both cases.
    for (const bool owns : {true, false}) {
        SCOPED_TRACE(owns ? "owns the primary selection" : "another program owns it");
        CaptureFixture f;
        f.windows->window = ActiveWindow{9, QStringLiteral("xterm"), QStringLiteral("XTerm")};
        if (owns) f.windows->primaryOwners.insert(9);
        f.pasteboard->primary = QStringLiteral("ls -la");
        const auto captured = f.run();
        ASSERT_TRUE(captured);
        EXPECT_TRUE(f.keys->strokes.isEmpty());
        EXPECT_TRUE(captured->targetIsTerminal);
        EXPECT_EQ(captured->primaryText, owns ? QStringLiteral("ls -la") : QString());
        EXPECT_EQ(captured->savedPrimary, QStringLiteral("ls -la"));
    }
}

TEST(SelectionCapture, NothingIsReportedOnceTheContextIsGone) {
    CaptureFixture f;
    auto context = std::make_unique<QObject>();
    bool called = false;
    SelectionCapture::capture(f.services(), context.get(), [&](const SelectionCapture::Capture&) { called = true; });
    // The context goes before the event loop has run, so the answer is still pending at this
    // point.
    context.reset();
    // Longer than the 200 ms limit, so a late answer would have arrived by now.
    QTest::qWait(300);
    EXPECT_FALSE(called);
}

TEST(SelectionCapture, ACopyThatCannotBePostedEndsAtOnceWithItsError) {
    CaptureFixture f;
    f.windows->window = ActiveWindow{7, QStringLiteral("gedit"), QStringLiteral("Gedit")};
    f.keys->unavailable = true;
    QElapsedTimer clock;
    clock.start();
    const auto captured = f.run();
    ASSERT_TRUE(captured);
    // A stroke that cannot be posted still produces a capture; the error travels inside it, so the
    // callback runs in this case too.
    ASSERT_TRUE(captured->copyFailure);
    EXPECT_EQ(captured->copyFailure->kind, PlatformError::Kind::notAvailable);
    EXPECT_FALSE(captured->copied);
    EXPECT_LT(clock.elapsed(), 200); // no wait for a copy that was never asked for
}
