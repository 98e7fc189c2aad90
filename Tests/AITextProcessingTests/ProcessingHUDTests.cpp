/*
 * Drives the HUD through its public calls and reads back its state, with a counting presenter in
 * place of a window. A run goes show(), then expect() with the expected length, which returns the
 * run's number, then received() with that number for each count of characters. Typical wait is
 * measured on a clock the tests set by hand, while the delays before success appears or a panel
 * hides pass in real time, so those tests poll or wait.
 */
#include "AITextProcessing/ProcessingHUD.h"

#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct RecordingPresenter : ProcessingHUDPresenter {
    void present(const ProcessingHUDState&) override {
        ++presented;
        visible = true;
    }
    void orderOut() override {
        ++orderedOut;
        visible = false;
    }
    bool isVisible() const override { return visible; }
    int presented = 0, orderedOut = 0;
    bool visible = false;
};

struct HUDFixture {
    HUDFixture() {
        hud.setPresenter(&presenter);
        hud.nowMs = [this] { return now; };
    }
    // Declared before the HUD, so it is destroyed after the HUD that holds its address.
    RecordingPresenter presenter;
    ProcessingHUD hud;
    qint64 now = 0;
};

TEST(ProcessingHUD, ProgressFollowsTheCurveAboveTheFloor) {
    HUDFixture f;
    f.hud.show("Correct Text");
    EXPECT_DOUBLE_EQ(f.hud.state().progress(), ProcessingHUD::waitingCreepTarget);
    EXPECT_TRUE(f.hud.state().isPresented());
    const int run = f.hud.expect(100);
    const struct {
        qint64 characters;
        double progress;
    } steps[] = {{50, 0.6}, {85, 0.88}, {100, 0.9559}, {300, 0.9992}};
    for (const auto& s : steps) {
        f.hud.received(s.characters, run);
        EXPECT_NEAR(f.hud.state().progress(), s.progress, 0.0001) << s.characters;
    }
    f.hud.received(10, run); // never backwards
    EXPECT_NEAR(f.hud.state().progress(), 0.9992, 0.0001);
}

TEST(ProcessingHUD, SmallGainsAndOlderRunsAreIgnored) {
    HUDFixture f;
    f.hud.show("A");
    const int first = f.hud.expect(1000);
    f.hud.received(500, first);
    f.hud.received(506, first); // 0.6048: not more than 0.005 above what is shown
    EXPECT_DOUBLE_EQ(f.hud.state().progress(), 0.6);
    f.hud.received(507, first);
    EXPECT_NEAR(f.hud.state().progress(), 0.6056, 1e-9);
    // Three calls came at time 0, yet only the first counted: halving each time would have gone
    // from 2 to 1 and on to 0.5.
    const double learned = f.hud.typicalWait(); // (0 s + 2 s) / 2
    EXPECT_DOUBLE_EQ(learned, 1.0);
    f.hud.show("B");
    f.hud.expect(100);
    // If the old run counted, the 4 s would move the typical wait to (1 + 4) / 2 = 2.5.
    f.now = 4000;
    f.hud.received(90, first); // an earlier run: nothing, not even the typical wait
    EXPECT_DOUBLE_EQ(f.hud.state().progress(), ProcessingHUD::waitingCreepTarget);
    EXPECT_DOUBLE_EQ(f.hud.typicalWait(), learned);
    f.hud.show("C");
    f.hud.received(10, f.hud.presentationID()); // no expected length yet
    EXPECT_DOUBLE_EQ(f.hud.state().progress(), ProcessingHUD::waitingCreepTarget);
}

TEST(ProcessingHUD, TypicalWaitIsLearnedAndClamped) {
    HUDFixture f;
    const struct {
        qint64 waitMs;
        double expected;
    } cases[] = {{4000, 3.0}, {60'000, 20.0}};
    for (const auto& c : cases) {
        f.hud.show("x");
        const int run = f.hud.expect(10);
        f.now += c.waitMs;
        f.hud.received(1, run);
        EXPECT_DOUBLE_EQ(f.hud.typicalWait(), c.expected);
    }
    HUDFixture g;
    // Waits of 0.1 s give 1.05, then 0.575, then 0.3375, which is raised to 0.5.
    for (int i = 0; i < 3; ++i) { // towards the floor
        g.hud.show("y");
        const int run = g.hud.expect(10);
        g.now += 100;
        g.hud.received(1, run);
    }
    EXPECT_DOUBLE_EQ(g.hud.typicalWait(), 0.5);
}

TEST(ProcessingHUD, SuccessErrorAndInterruptedSequences) {
    HUDFixture f;
    f.hud.showError("No text to process.");
    EXPECT_EQ(f.presenter.presented, 1);
    EXPECT_EQ(f.hud.state().phase(), ProcessingHUDState::Phase::failed);
    EXPECT_EQ(f.hud.state().title(), "No text to process.");
    EXPECT_TRUE(waitUntil([&] { return f.presenter.orderedOut == 1; }, 3000));

    f.hud.show("Run");
    f.hud.showSuccess("Done");
    f.hud.show("Next"); // within 0.18 s: the success state never appears
    // Longer than the 0.18 s, so a success left pending would have shown by now.
    QTest::qWait(300);
    EXPECT_EQ(f.hud.state().phase(), ProcessingHUDState::Phase::working);
    EXPECT_EQ(f.hud.state().title(), "Next");
    EXPECT_TRUE(f.hud.state().isPresented());

    f.hud.showSuccess("Done");
    EXPECT_DOUBLE_EQ(f.hud.state().progress(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return f.hud.state().phase() == ProcessingHUDState::Phase::done; }, 1000));
    EXPECT_EQ(f.hud.state().title(), "Done");
    // The count is 2 because the error above was the first to hide; the interrupted success added
    // none.
    EXPECT_TRUE(waitUntil([&] { return f.presenter.orderedOut == 2; }, 3000));
}

} // namespace
