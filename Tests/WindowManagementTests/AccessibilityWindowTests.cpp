/*
 * Runs AccessibilityWindow against the fake window control that DeskFixture installs, and judges
 * it by the writes recorded, the frames the windows end up with and the lines logged. A test
 * places a window, asks for the focused or frontmost one and often calls setFrame on it. The first
 * batch of writes is done when setFrame returns, while the checks that follow need the event loop.
 * That is why a test changes the fake's behaviour between setFrame and settle() to influence only
 * the later checks.
 */
#include "DeskFixture.h"

#include "Support/LogCapture.h"
#include "WindowManagement/AccessibilityWindow.h"

#include <QTest>

namespace {

const QString category = QStringLiteral("com.quorlin.WindowManagement.AccessibilityWindow");

// With a delay of 50 ms, settle() waits 50 * 4 + 100 = 300 ms, twice the 150 ms that three checks
// take. Tests that started a write call it before they end, so that no check is still pending when
// TearDown takes the fakes out of the registry.
class AccessibilityWindowTest : public DeskFixture {
protected:
    // Lets the verification task run to its end (three checks at most, 50 ms apart).
    void settle() { QTest::qWait(AccessibilityWindow::verificationDelayMs * 4 + 100); }

    // Constructed before SetUp runs, so the capture is already in place when the test body makes
    // its first call. gtest builds a new fixture object for each test.
    LogCapture log{category};
};

TEST_F(AccessibilityWindowTest, FocusedFindsTheFocusedWindowOrFallsBack) {
    const auto w = focusedWindow({10, 20, 300, 200}, 42, QStringLiteral("Notes"));
    auto window = AccessibilityWindow::focused();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->element(), w);
    EXPECT_EQ(window->frame(), QRectF(10, 20, 300, 200));
    EXPECT_EQ(window->identifier(), (WindowIdentifier{42, QStringLiteral("Notes")}));

    // The system-wide answer fails: the workspace's frontmost application is asked instead.
    control->focusedApplicationAnswer = failure(WindowStatus::cannotComplete);
    // Empties the capture so that the lines matched below stem from the fallback call and not from
    // the successful one above.
    log.clear();
    window = AccessibilityWindow::focused();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->element(), w);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "System-wide focused app returned cannotComplete — falling back to NSWorkspace.frontmostApplication")));
    EXPECT_TRUE(log.contains(QStringLiteral("Frontmost app via NSWorkspace: 'App42' (pid=42)")));

    // The system-wide answer still fails at this point, so removing the frontmost application
    // leaves no source to ask and the result is empty.
    control->frontmost.reset();
    EXPECT_FALSE(AccessibilityWindow::focused());
    EXPECT_TRUE(log.contains(QStringLiteral("NSWorkspace.frontmostApplication is nil — no focused app")));
}

// The two lookups differ on purpose: focused() gives up when the focused window cannot be read,
// while frontmostWindow(pid) goes on to the process's windows and takes the first one added. A
// process without windows, 99 here, yields nothing.
TEST_F(AccessibilityWindowTest, FocusedDoesNotFallBackToTheWindowList) {
    const auto first = control->addWindow({42, QStringLiteral("A"), {0, 0, 100, 100}});
    control->addWindow({42, QStringLiteral("B"), {0, 0, 100, 100}});
    control->focusedApplicationAnswer = 42; // the application is in front, but its focused window cannot be read
    EXPECT_FALSE(AccessibilityWindow::focused());
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to get focused window: noValue")));
    auto front = AccessibilityWindow::frontmostWindow(42);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->element(), first);
    EXPECT_FALSE(AccessibilityWindow::frontmostWindow(99));
}

TEST_F(AccessibilityWindowTest, IdentifierOfUntitledWindowsIsSharedPerProcess) {
    const auto a = control->addWindow({42, std::nullopt, {0, 0, 10, 10}});
    const auto b = control->addWindow({42, std::nullopt, {50, 0, 10, 10}});
    // The focus entry of process 42 points to one window for the first lookup and to the other for
    // the second, so each has its turn.
    control->focusedWindows.insert(42, a);
    const auto first = AccessibilityWindow::frontmostWindow(42);
    control->focusedWindows.insert(42, b);
    const auto second = AccessibilityWindow::frontmostWindow(42);
    // A missing title becomes an empty string, and position plays no part: the windows at x 0 and
    // x 50 compare equal. A history keyed by this identifier therefore treats all untitled windows
    // of a process as one.
    EXPECT_EQ(first->identifier(), (WindowIdentifier{42, QString()}));
    EXPECT_EQ(first->identifier(), second->identifier());
}

TEST_F(AccessibilityWindowTest, UnreadableFrameIsLogged) {
    const auto w = focusedWindow({0, 0, 100, 100});
    // Only reading the frame fails. The window itself is still found, so focused() can be
    // dereferenced and frame() reports the failure as nullopt.
    control->window(w).frameReadable = false;
    EXPECT_EQ(AccessibilityWindow::focused()->frame(), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("getPosition failed: cannotComplete (pid=42)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not read frame for window (pid=42)")));
}

// What is written depends on what differs by more than 1 point.
TEST_F(AccessibilityWindowTest, WritesOnlyWhatDiffers) {
    struct Case {
        const char* name;
        QRectF request;
        QStringList writes;
    };
    const QRectF start(100, 100, 400, 300);
    // In halfPointOff all four values are 0.5 off, which is within 1 point, so nothing is written.
    // In move only x changes, from 100 to 300, and one position write is enough. When position and
    // size both differ, the size is written before and again after the position.
    const std::vector<Case> cases{
        {"same", start, {}},
        {"halfPointOff", {100.5, 99.5, 400.5, 299.5}, {}},
        {"move", {300, 100, 400, 300}, {"position"}},
        {"resize", {100, 100, 600, 300}, {"size"}},
        {"both", {0, 25, 720, 875}, {"size", "position", "size"}},
    };
    for (const Case& c : cases) {
        control->writes.clear();
        // Each case adds its own window at the start frame and focuses it, so a case never begins
        // from the frame an earlier one left.
        const auto w = control->addWindow({42, QStringLiteral("Notes"), start});
        control->focus(w);
        AccessibilityWindow::focused()->setFrame(c.request);
        EXPECT_EQ(control->writeKinds(), c.writes) << c.name;
        // The frame is compared only where a write is expected: after halfPointOff the window
        // still stands at 100, not at the requested 100.5.
        if (!c.writes.isEmpty()) {
            EXPECT_EQ(control->window(w).frame, c.request) << c.name;
        }
    }
    settle();
    // The word "attempt" occurs in the mismatch, late success and giving-up lines alike, so its
    // absence means that no check had anything to correct.
    EXPECT_FALSE(log.messages().join('\n').contains(QStringLiteral("attempt"))) << log.messages().join('\n').toStdString();
}

TEST_F(AccessibilityWindowTest, UnreadableFrameBeforeTheMoveWritesEverything) {
    const auto w = focusedWindow({100, 100, 400, 300});
    auto window = AccessibilityWindow::focused();
    // The request equals the window's real frame, which would normally cause no write. With the
    // frame unreadable there is nothing to compare, and the full sequence is written.
    control->window(w).frameReadable = false;
    window->setFrame({100, 100, 400, 300});
    EXPECT_EQ(control->writeKinds(), (QStringList{"size", "position", "size"}));
    // The frame is made readable again before the event loop runs, so the checks can compare it
    // with the request.
    control->window(w).frameReadable = true;
    settle();
}

TEST_F(AccessibilityWindowTest, EnhancedInterfaceIsSwitchedOffAroundWrites) {
    const auto w = focusedWindow({100, 100, 400, 300});
    control->enhancedInterface.insert(42, true);
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    // The flag goes off before the first write and on again after the last, so the whole batch
    // runs with it off. The value found beforehand, true, is back in place once setFrame returns.
    EXPECT_EQ(control->writeKinds(), (QStringList{"flag off", "size", "position", "size", "flag on"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Temporarily disabling AXEnhancedUserInterface for immediate frame update")));
    EXPECT_EQ(control->enhancedInterface.value(42), true);

    // Already there: no write, and the flag is not touched.
    control->writes.clear();
    AccessibilityWindow::focused()->setFrame(control->window(w).frame);
    EXPECT_TRUE(control->writes.isEmpty());
    settle();
}

TEST_F(AccessibilityWindowTest, FailedWritesAreLoggedByName) {
    const auto w = focusedWindow({100, 100, 400, 300});
    control->window(w).positionWriteStatus = WindowStatus::cannotComplete;
    // This status has no name of its own, so the log line shows the number inside unknown(...),
    // while the position's status appears by name.
    control->window(w).sizeWriteStatus = WindowStatus(-25300);
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    EXPECT_TRUE(log.contains(QStringLiteral(
        "setFrame initial AX errors: position=cannotComplete, size=unknown(-25300) for 'Notes' (pid=42)")));
    // Both statuses return to success before the checks run, so whatever those write is no longer
    // refused.
    control->window(w).positionWriteStatus = WindowStatus::success;
    control->window(w).sizeWriteStatus = WindowStatus::success;
    settle();
}

TEST_F(AccessibilityWindowTest, VerificationAcceptsTenPointsAndRetriesBeyond) {
    // 8 points off counts as arrived: one write batch, no further log line.
    auto w = focusedWindow({100, 100, 400, 300});
    // The fake adds the offset to all four values, so the window lands at (8, 33, 728, 883). This
    // would count as different under the 1-point rule for writing, but lies within the 10 points
    // the checks allow.
    control->window(w).landingOffset = 8;
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    settle();
    EXPECT_EQ(control->writeKinds(), (QStringList{"size", "position", "size"}));
    EXPECT_FALSE(log.messages().join('\n').contains(QStringLiteral("attempt")));

    // 11 points off: re-written after the first and second checks, given up after the third.
    control->writes.clear();
    // A separate process and title keep the log lines of this window apart from those of the
    // first.
    w = focusedWindow({100, 100, 400, 300}, 43, QStringLiteral("Stubborn"));
    control->window(w).landingOffset = 11;
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    settle();
    // Three batches of three writes: the initial one and one after each of the first two failed
    // checks. The third check writes nothing more, which makes 9 and not 12.
    EXPECT_EQ(control->writes.size(), 3 * 3);
    EXPECT_TRUE(log.contains(QStringLiteral("setFrame attempt 1/3 — frame mismatch for 'Stubborn' (pid=43): "
                                            "requested=(0.0, 25.0, 720.0, 875.0) actual=(11.0, 36.0, 731.0, 886.0)")));
    EXPECT_EQ(log.count(QStringLiteral("setFrame did not converge after 3 attempts for 'Stubborn' (pid=43)")), 1);
}

TEST_F(AccessibilityWindowTest, VerificationSucceedsOnALaterAttempt) {
    // A window that takes the size only on the second try, like one that resizes lazily.
    const auto w = focusedWindow({100, 100, 400, 300});
    // The first batch lands at (30, 55, 750, 905), far enough off to fail the first check. With
    // the offset back at 0 before the event loop runs, the rewrite lands exactly and the second
    // check passes.
    control->window(w).landingOffset = 30;
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    control->window(w).landingOffset = 0;
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("setFrame succeeded on attempt 2 for 'Notes' (pid=42)")));
    EXPECT_EQ(control->window(w).frame, QRectF(0, 25, 720, 875));
}

TEST_F(AccessibilityWindowTest, VerificationOutlivesTheWindowObject) {
    const auto w = focusedWindow({100, 100, 400, 300});
    control->window(w).landingOffset = 30;
    // The temporary is destroyed at the end of this statement, before any check has run. The
    // pending checks must therefore own what they need and not refer back to the object.
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875}); // the object is gone at once
    control->window(w).landingOffset = 0;
    settle();
    EXPECT_EQ(control->window(w).frame, QRectF(0, 25, 720, 875));
}

// The function takes the plain number, so codes outside the known set can be passed too. Those
// keep their number in the result, which leaves them traceable in the log.
TEST(AxErrorName, KnownAndUnknownCodes) {
    EXPECT_EQ(AccessibilityWindow::axErrorName(0), QStringLiteral("success"));
    EXPECT_EQ(AccessibilityWindow::axErrorName(-25202), QStringLiteral("invalidUIElement"));
    EXPECT_EQ(AccessibilityWindow::axErrorName(-25212), QStringLiteral("noValue"));
    EXPECT_EQ(AccessibilityWindow::axErrorName(-25214), QStringLiteral("notEnoughPrecision"));
    EXPECT_EQ(AccessibilityWindow::axErrorName(-25300), QStringLiteral("unknown(-25300)"));
}

} // namespace

namespace {

// Two quick requests: the checks of the first must not write the first frame back over the second.
TEST_F(AccessibilityWindowTest, ANewerRequestEndsTheChecksOfTheOlderOne) {
    const auto w = focusedWindow({100, 100, 400, 300});
    AccessibilityWindow::focused()->setFrame({0, 25, 720, 875});
    // 20 ms is shorter than the 50 ms before the first check, so the second request arrives while
    // the checks of the first are still waiting.
    QTest::qWait(20);
    AccessibilityWindow::focused()->setFrame({720, 25, 720, 875});
    settle();
    EXPECT_EQ(control->window(w).frame, QRectF(720, 25, 720, 875));
    // Had the older checks gone on, they would have compared x 720 with their own x 0 and logged a
    // mismatch.
    EXPECT_FALSE(log.messages().join('\n').contains(QStringLiteral("mismatch"))) << log.messages().join('\n').toStdString();
}

} // namespace
