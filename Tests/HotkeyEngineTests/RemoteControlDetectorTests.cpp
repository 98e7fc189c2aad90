/*
 * Checks when the detector reports that a remote control page is in front, with a fake supplying
 * the front application and the window titles. The detector has to be both started and enabled,
 * and then judges the front window on polls and on application changes. Its callback appends to a
 * list, so comparing the whole list checks the order of the answers and that none is repeated. No
 * answer is reported while it is still false from the start.
 */
#include "HotkeyEngine/RemoteControlPassthroughDetector.h"
#include "Support/FakeActiveWindowInfo.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>

namespace {

// The marker sits between other words, as it has to be found anywhere in a title.
const QString pageTitle = QStringLiteral("Studio - Tollvane remote control - Browser");
constexpr qint64 browserPid = 4242, editorPid = 5151;

class RemoteControlDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows->setTitle(browserPid, pageTitle);
        windows->setTitle(editorPid, QStringLiteral("notes.txt"));
    }
    // The application is put in front before the start, so the first evaluation already finds it.
    void startInFront(qint64 pid, bool regular = true) {
        windows->activate(FrontmostApplication{pid, regular});
        detector.setEnabled(true);
        detector.start();
    }

    std::shared_ptr<FakeActiveWindowInfo> windows = std::make_shared<FakeActiveWindowInfo>();
    QList<bool> changes;
    // Declared last and so destroyed first, while the list its callback appends to still exists.
    RemoteControlPassthroughDetector detector{[this](bool active) { changes.append(active); }, windows};
};

TEST(RemoteControlTitle, MarkerIsACaseSensitiveSubstring) {
    struct Case {
        std::optional<QString> title;
        bool expected;
    };
    // A missing title and an empty one both count as no match.
    for (const Case& c : {Case{std::nullopt, false}, Case{QString(), false}, Case{"Tollvane remote control", true},
                          Case{"a Tollvane remote control b", true}, Case{"a tollvane Remote Control b", false},
                          Case{"Tollvane remote", false}})
        EXPECT_EQ(RemoteControlPassthroughDetector::isRemoteControlTitle(c.title), c.expected) << c.title.value_or("none").toStdString();
}

TEST_F(RemoteControlDetectorTest, PageInFrontIsReportedOnce) {
    startInFront(browserPid);
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }, 1000));
    QTest::qWait(3 * RemoteControlPassthroughDetector::pollIntervalMs);
    EXPECT_EQ(changes, QList{true});
    // The title was read at least three times for one reported change, so polling went on without
    // repeating the answer.
    EXPECT_GE(windows->titleReads.load(), 3);
}

TEST_F(RemoteControlDetectorTest, AnotherApplicationWithdrawsTheAnswerAtOnce) {
    startInFront(browserPid);
    ASSERT_TRUE(waitUntil([&] { return changes == QList{true}; }, 1000));
    windows->activate(FrontmostApplication{editorPid, true});
    EXPECT_TRUE(waitUntil([&] { return changes == QList{true, false}; }, 100));
    // Back to the browser, whose page now has a title in other letter case.
    windows->setTitle(browserPid, QStringLiteral("Tollvane Remote Control"));
    windows->activate(FrontmostApplication{browserPid, true});
    QTest::qWait(2 * RemoteControlPassthroughDetector::pollIntervalMs);
    EXPECT_EQ(changes, (QList{true, false}));
}

TEST_F(RemoteControlDetectorTest, NothingCountsThatIsNotAnotherRegularApplication) {
    // Both applications in the loop have the matching title, so each is turned down for one reason
    // alone: not being a regular application, or being this process itself.
    windows->setTitle(QCoreApplication::applicationPid(), pageTitle);
    for (const FrontmostApplication app : {FrontmostApplication{browserPid, false},
                                           FrontmostApplication{QCoreApplication::applicationPid(), true}}) {
        windows->activate(app);
        detector.setEnabled(true);
        detector.start();
        QTest::qWait(RemoteControlPassthroughDetector::pollIntervalMs + 200);
        EXPECT_TRUE(changes.isEmpty()) << app.pid;
        // Stopped so that the next round starts afresh with its own application in front.
        detector.stop();
    }
}

TEST_F(RemoteControlDetectorTest, DisablingWhileAnEvaluationRunsReportsNoLateTrue) {
    QSemaphore reading, resume;
    // Holds an evaluation open inside the title read: reading tells the test that it got there,
    // resume lets it go on.
    windows->duringTitleRead = [&] {
        reading.release();
        resume.acquire();
    };
    windows->activate(FrontmostApplication{browserPid, true});
    detector.start();
    detector.setEnabled(true);
    ASSERT_TRUE(reading.tryAcquire(1, 2000));
    // Disabled while the title read is blocked, so the matching title arrives only after the
    // answer has stopped mattering.
    detector.setEnabled(false);
    windows->duringTitleRead = nullptr;
    // More permits than one read needs, so further reads that reach the hook do not block.
    resume.release(10);
    QTest::qWait(200);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(RemoteControlDetectorTest, DisablingOrStoppingWithdrawsAnActiveAnswerOnce) {
    startInFront(browserPid);
    ASSERT_TRUE(waitUntil([&] { return changes == QList{true}; }, 1000));
    detector.setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return changes == QList{true, false}; }, 100));
    // The answer was already withdrawn by disabling, so stopping must not add a second false.
    detector.stop();
    QTest::qWait(RemoteControlPassthroughDetector::pollIntervalMs + 100);
    EXPECT_EQ(changes, (QList{true, false}));
}

TEST(RemoteControlDetectorWithoutWindows, AnswersFalseAndReportsNothing) {
    auto windows = std::make_shared<FakeActiveWindowInfo>();
    // Without window information the answer stays false, which is also the starting answer, so the
    // callback is not called.
    windows->unavailable = true;
    QList<bool> changes;
    RemoteControlPassthroughDetector detector([&](bool active) { changes.append(active); }, windows);
    detector.setEnabled(true);
    detector.start();
    QTest::qWait(RemoteControlPassthroughDetector::pollIntervalMs + 100);
    EXPECT_TRUE(changes.isEmpty());
}

} // namespace
