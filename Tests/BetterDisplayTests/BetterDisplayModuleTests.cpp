/*
 * Drives a BetterDisplayModule the way the command palette does and checks what the user is shown,
 * which commands reach the display utility and what the scheduler does. A test edits the config
 * section, hands it over with apply, then sends an action string to handleShortcut; the module
 * goes through the client to an in-memory utility, and the outcome comes back as a HUD message.
 * Messages, probes and applies may finish after the call returns, so the tests wait on a condition
 * before they compare. A changed utility location is followed by resetDetection or redetect on the
 * client, so that the next expectation is held against the new state.
 */
#include "BetterDisplayIntegration/BetterDisplayModule.h"

#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeDisplayUtility.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Commands = QList<QStringList>;

// The date is fixed, so two values differ only by their time of day and differences in seconds
// come out exact.
QDateTime at(int hour, int minute, int second = 0) { return QDateTime(QDate(2024, 3, 12), QTime(hour, minute, second)); }

// The module on an in-memory utility, a section the test edits and hands in, and a clock the test moves.
struct Fixture {
    // Shared between the client and the test, which goes on scripting answers and reading the
    // recorded commands after the client has been built.
    std::shared_ptr<FakeDisplayUtility> utility = std::make_shared<FakeDisplayUtility>();
    BetterDisplayClient client{{utility}};
    BetterDisplayConfig section;
    QDateTime now = at(10, 0);
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    // Declared last because it is built from the addresses of client and display and from a clock
    // that reads now. Members are destroyed in reverse order, so the module also goes before
    // everything it points to.
    BetterDisplayModule module{{&client, [this] { return now; }, &display}};

    Fixture() {
        section.enabled = true;
        module.apply(section);
    }
    QStringList itemIds() {
        QStringList ids;
        for (const CommandItem& i : module.commandPaletteItems()) ids << i.id;
        return ids;
    }
    // Gives nothing when the palette does not offer the id at the moment of the call, since the
    // items are asked for afresh each time.
    std::optional<CommandItem> item(const QString& id) {
        for (const CommandItem& i : module.commandPaletteItems())
            if (i.id == id) return i;
        return std::nullopt;
    }
    // Runs the action and waits for its message.
    QString perform(const QString& action) {
        // Counted before the action starts, because a message may already arrive inside
        // handleShortcut. The first message past this count is the one returned, and a wait that
        // timed out returns an empty string besides the reported failure.
        const qsizetype before = hud.messages.size();
        module.handleShortcut(action);
        EXPECT_TRUE(waitUntil([&] { return hud.messages.size() > before; })) << action.toStdString();
        return hud.messages.value(before);
    }
};

// The number is the length in minutes, and 0 stands for a pause until resumed. The order matters
// here and in the two lists below, since the tests compare whole lists.
const QStringList pauseIds{"betterDisplay.pause.30", "betterDisplay.pause.60", "betterDisplay.pause.120",
                           "betterDisplay.pause.0"};
const QStringList toggleIds{"betterDisplay.toggleNightShift", "betterDisplay.toggleDarkMode"};
const QStringList profileIds{"betterDisplay.apply.day", "betterDisplay.apply.evening", "betterDisplay.apply.night"};

} // namespace

TEST(BetterDisplayModule, PaletteItemsFollowTheUtilityTheSectionAndThePause) {
    Fixture f;
    EXPECT_TRUE(f.module.isEnabled());
    EXPECT_EQ(f.module.id(), "betterDisplay");
    EXPECT_TRUE(f.module.registerShortcuts().isEmpty());
    // The fixture only sets enabled, so scheduling is still off and there is no pause to offer.
    EXPECT_EQ(f.itemIds(), profileIds + toggleIds);
    f.section.schedulingEnabled = true;
    f.module.apply(f.section);
    EXPECT_EQ(f.itemIds(), profileIds + pauseIds + toggleIds);
    f.module.pauseAutomations(30);
    // A running pause swaps the four pause items for a single resume item in the same place,
    // between the profiles and the toggles.
    EXPECT_EQ(f.itemIds(), profileIds + QStringList{"betterDisplay.resumeAutomations"} + toggleIds);
    // Scheduling off: neither pause nor resume, even while a pause is stored.
    f.section.schedulingEnabled = false;
    f.module.apply(f.section);
    EXPECT_EQ(f.itemIds(), profileIds + toggleIds);
    // No utility: nothing at all.
    f.utility->location.reset();
    // Detection is reset after the location is taken away, so that the palette is built from a
    // fresh lookup.
    f.client.resetDetection();
    EXPECT_TRUE(f.module.commandPaletteItems().isEmpty());
}

TEST(BetterDisplayModule, ItemFields) {
    Fixture f;
    f.section.schedulingEnabled = true;
    f.module.apply(f.section);
    const auto evening = f.item("betterDisplay.apply.evening");
    ASSERT_TRUE(evening);
    EXPECT_EQ(evening->title, "Evening Profile");
    // This is the same text that ProfileSummaries expects for the second default profile, so a
    // change to that default touches both tests.
    EXPECT_EQ(evening->subtitle, "Brightness 60% · Temp 4500K · Night Light on · Dark");
    EXPECT_EQ(evening->iconSystemName, "sun.haze");
    EXPECT_EQ(evening->category, CommandItem::Category::system);
    EXPECT_EQ(evening->moduleId, "betterDisplay");
    // The action id is the item's id without the "betterDisplay." prefix, whereas the tests pass
    // handleShortcut the full id.
    EXPECT_EQ(evening->actionId, "apply.evening");
    const auto pause = f.item("betterDisplay.pause.120");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->title, "Pause Automations — 2 hours");
    EXPECT_EQ(pause->subtitle, "Temporarily stop scheduled profile switching");
    EXPECT_EQ(pause->iconSystemName, "pause.circle");
    EXPECT_EQ(pause->actionId, "pause.120");
    EXPECT_EQ(f.item("betterDisplay.pause.0")->title, "Pause Automations — Until resumed");
    const auto night = f.item("betterDisplay.toggleNightShift");
    EXPECT_EQ(night->title, "Toggle Night Light");
    EXPECT_EQ(night->subtitle, "Toggle Night Light on/off");
    EXPECT_EQ(night->iconSystemName, "moon.circle");
    EXPECT_EQ(f.item("betterDisplay.toggleDarkMode")->iconSystemName, "circle.lefthalf.filled");
}

// Minutes are cut, not rounded: 29 min 30 s reads as 29 min, and 90 min 30 s as 1h 30min. Exactly
// 60 seconds still counts as resuming soon. The far-future date is the mark of a pause without an
// end and gets its own text instead of a huge number of hours.
TEST(BetterDisplayModule, PauseSubtitles) {
    const QDateTime now = at(10, 0);
    const QList<std::pair<std::optional<QDateTime>, QString>> cases{
        {now.addSecs(29 * 60 + 30), "Paused for 29 min"},
        {now.addSecs(90 * 60 + 30), "Paused for 1h 30min"},
        {now.addSecs(45), "Resuming soon"},
        {now.addSecs(60), "Resuming soon"},
        {DisplayScheduler::distantFuture(), "Paused until resumed"},
        {std::nullopt, "Automations are paused"},
    };
    for (const auto& [until, text] : cases) EXPECT_EQ(BetterDisplayModule::pauseSubtitle(until, now), text);

    Fixture f;
    f.section.schedulingEnabled = true;
    f.module.apply(f.section);
    f.module.handleShortcut("betterDisplay.pause.0");
    // Read straight after the shortcut without a wait: the pause is in force by the time
    // handleShortcut returns, even though messages in general may come later.
    EXPECT_EQ(f.item("betterDisplay.resumeAutomations")->subtitle, "Paused until resumed");
    EXPECT_EQ(f.item("betterDisplay.resumeAutomations")->iconSystemName, "play.circle");
}

TEST(BetterDisplayModule, ProfileSummaries) {
    // Percentages and temperatures are cut to whole numbers: 0.555 gives 55% and 6550.9 gives
    // 6550K. A value too large for an int stops at 2147483647. Contrast, gain, gamma, Night Light
    // strength and True Tone do not appear in the summary, so a profile with only those falls back
    // to "Display profile".
    const QList<std::pair<DisplayProfile, QString>> cases{
        {DisplayProfile::defaults()[0], "Brightness 80% · Night Light off · Light"},
        {DisplayProfile::defaults()[1], "Brightness 60% · Temp 4500K · Night Light on · Dark"},
        {{.id = "p", .name = "P", .iconName = "display", .brightness = 0.555}, "Brightness 55%"},
        {{.id = "p", .name = "P", .iconName = "display", .contrast = 0.4}, "Display profile"},
        {{.id = "p", .name = "P", .iconName = "display", .gain = 0.4, .gamma = 2, .nightShiftValue = 0.3, .trueTone = true}, "Display profile"},
        {{.id = "p", .name = "P", .iconName = "display", .temperature = 6550.9}, "Temp 6550K"},
        {{.id = "p", .name = "P", .iconName = "display", .brightness = 1e20}, "Brightness 2147483647%"},
    };
    for (const auto& [profile, text] : cases) EXPECT_EQ(BetterDisplayModule::profileSummary(profile), text);
}

TEST(BetterDisplayModule, PauseActions) {
    struct Case {
        QString action;
        std::optional<qint64> seconds; // none: until resumed
        QString message;
    };
    // The text after "pause." is read as minutes: 120 gives 7200 seconds, and a leading plus is
    // accepted. Whatever is not a positive number, such as x, -5 or a 5 behind a space, pauses
    // until resumed. From an hour up the message names whole hours only, so 90 minutes shows 1h
    // while the pause itself runs for 5400 seconds.
    const QList<Case> cases{
        {"betterDisplay.pause.120", 7200, "Paused for 2h"},
        {"betterDisplay.pause.45", 2700, "Paused for 45min"},
        {"betterDisplay.pause.+30", 1800, "Paused for 30min"},
        {"betterDisplay.pause.90", 5400, "Paused for 1h"},
        {"betterDisplay.pause.0", std::nullopt, "Automations paused"},
        {"betterDisplay.pause.x", std::nullopt, "Automations paused"},
        {"betterDisplay.pause.", std::nullopt, "Automations paused"},
        {"betterDisplay.pause.-5", std::nullopt, "Automations paused"},
        {"betterDisplay.pause. 5", std::nullopt, "Automations paused"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no pause or message carries over from the one
        // before.
        Fixture f;
        EXPECT_EQ(f.perform(c.action), c.message) << c.action.toStdString();
        ASSERT_TRUE(f.module.pausedUntil());
        // The clock stands still during the action, so the distance to the end must match to the
        // second.
        if (c.seconds) EXPECT_EQ(f.now.secsTo(*f.module.pausedUntil()), *c.seconds) << c.action.toStdString();
        else EXPECT_TRUE(f.module.isPausedIndefinitely()) << c.action.toStdString();
    }
    Fixture f;
    // A direct call follows the same rule as the action: a negative length means until resumed.
    f.module.pauseAutomations(-3);
    EXPECT_TRUE(f.module.isPausedIndefinitely());
    EXPECT_EQ(f.perform("betterDisplay.resumeAutomations"), "Automations resumed");
    EXPECT_FALSE(f.module.pausedUntil());
    // The module's own pause shows nothing.
    f.module.pauseAutomations(60);
    EXPECT_EQ(f.now.secsTo(*f.module.pausedUntil()), 3600);
    // The one message is from the resume above; neither of the two direct pauseAutomations calls
    // added any.
    EXPECT_EQ(f.hud.messages.size(), 1);
}

TEST(BetterDisplayModule, ApplyingAProfileReportsWhatHappened) {
    const ExpectedLog noDisplayUtility(QStringLiteral("com.quorlin.app.BetterDisplayClient"),
                                       QStringLiteral("BetterDisplay binary not found"));
    Fixture f;
    EXPECT_EQ(f.perform("betterDisplay.apply.evening"), "Evening applied");
    // One command goes out per setting, in this fixed order. Fractions are sent as they are, so
    // the 60% of the palette is 0.6 here, and the Night Light strength is a command of its own
    // after the switch.
    EXPECT_EQ(f.utility->recorded(), (Commands{{"set", "-brightness=0.6"}, {"set", "-temperature=4500.0"},
                                               {"set", "-nightShift=on"}, {"set", "-nightShiftValue=0.5"},
                                               {"set", "-darkMode=on"}}));
    // An answer of nullopt plays a utility that did not reply. The commands after it are still
    // sent, which is why five for evening and five for night make ten.
    f.utility->answer("set -temperature=3500.0", std::nullopt);
    EXPECT_EQ(f.perform("betterDisplay.apply.night"),
              "Night: set brightness, Night Light and Dark Mode; couldn't set color temperature (it gave no answer)");
    EXPECT_EQ(f.utility->recorded().size(), 10);

    f.utility->location.reset();
    f.client.resetDetection();
    EXPECT_EQ(f.perform("betterDisplay.apply.day"), "Display control is not available on this system.");

    // An unknown profile or action does nothing.
    f.module.handleShortcut("betterDisplay.apply.gone");
    f.module.handleShortcut("betterDisplay.unknown");
    // There is no message to wait for, so a short fixed wait gives an unwanted one time to show
    // up. The three counted are those of the three perform calls above.
    QTest::qWait(50);
    EXPECT_EQ(f.hud.messages.size(), 3);
}

TEST(BetterDisplayModule, AnApplyThatDidPartOfItsWorkSaysWhatWasSetAndWhyTheRestWasNot) {
    // A virtual display: colour ramps and the colour scheme, no monitor, backlight or Night Light.
    Fixture f;
    const QString noDimming = "no DDC/CI monitor or backlight";
    const QString noNightLight = "this desktop has no Night Light";
    // Here the utility does reply, with a refusal that carries its reason, and the message quotes
    // that reason instead of "it gave no answer".
    f.utility->answerWith("set -brightness=0.6", FakeDisplayUtility::notHere("Brightness", noDimming));
    f.utility->answerWith("set -nightShift=on", FakeDisplayUtility::notHere("Night Light", noNightLight));
    // The strength is refused as well, yet the message below names Night Light once with one
    // reason; the switch and its strength are reported as one thing.
    f.utility->answerWith("set -nightShiftValue=0.5", FakeDisplayUtility::notHere("Night Light strength", noNightLight));
    EXPECT_EQ(f.perform("betterDisplay.apply.evening"), "Evening: set color temperature and Dark Mode; couldn't set brightness (" +
                                                            noDimming + ") or Night Light (" + noNightLight + ")");
    // Nothing set at all.
    f.utility->answerWith("set -brightness=0.8", FakeDisplayUtility::notHere("Brightness", noDimming));
    f.utility->answerWith("set -nightShift=off", FakeDisplayUtility::notHere("Night Light", noNightLight));
    f.utility->answer("set -darkMode=off", std::nullopt);
    // All three settings of the day profile failed, so the message opens with "Couldn't apply" and
    // lists each with its reason. Refusals and missing answers can stand side by side in it.
    EXPECT_EQ(f.perform("betterDisplay.apply.day"), "Couldn't apply Day: brightness (" + noDimming + "), Night Light (" +
                                                        noNightLight + "), Dark Mode (it gave no answer)");
}

TEST(BetterDisplayModule, ThePaletteOffersOnlyWhatCanBeChangedHere) {
    Fixture f;
    // The transport decides about the toggles: with the desktop's own control they go, while the
    // profiles stay. Nothing has been probed yet at this point, and until the reach is known no
    // profile is held back.
    f.utility->location = DisplayUtility::Location{"this desktop", DisplayUtility::Transport::desktop};
    f.client.resetDetection();
    // The desktop's own control: no toggles of its own (the system settings' Night Light and Dark Mode are those).
    EXPECT_EQ(f.itemIds(), profileIds);
    // Colour ramps only: the profiles that set a colour stay, one that only dims goes.
    f.section.profiles << DisplayProfile{.id = "dim", .name = "Dim", .iconName = "sun.min", .brightness = 0.2};
    f.module.apply(f.section);
    f.utility->reachAnswer = DisplayUtility::Reach{};
    f.utility->reachAnswer.colourOutputs = 1;
    // Evening and night both set a temperature, so they have something to change. Day sets only
    // brightness, Night Light and Dark Mode, none of which is listed, so it goes along with dim.
    f.utility->reachAnswer.settings = {"temperature", "gamma"};
    f.module.activate();
    // Activating starts the probe, but its result arrives later; the palette is compared only once
    // the client has it.
    ASSERT_TRUE(waitUntil([&] { return f.client.reach().has_value(); }));
    EXPECT_EQ(f.itemIds(), (QStringList{"betterDisplay.apply.evening", "betterDisplay.apply.night"}));
    // Nothing to change: nothing at all, as without display control.
    f.utility->reachAnswer.colourOutputs = 0;
    f.utility->reachAnswer.settings = {};
    f.client.redetect({});
    // The wait looks at the content of the reach, because the mere presence of one could still be
    // the earlier answer.
    ASSERT_TRUE(waitUntil([&] { return f.client.reach() && f.client.reach()->isEmpty(); }));
    EXPECT_TRUE(f.module.commandPaletteItems().isEmpty());
    // A display tool: everything, its toggles too.
    f.utility->location = DisplayUtility::Location{"/usr/local/bin/betterdisplaycli", DisplayUtility::Transport::outsideTool};
    f.utility->reachAnswer = DisplayUtility::Reach::all();
    f.client.redetect({});
    ASSERT_TRUE(waitUntil([&] { return f.client.reach() && f.client.reach()->everything; }));
    // The added profile comes after the defaults and before the toggles, in the order of the
    // section.
    EXPECT_EQ(f.itemIds(), profileIds + QStringList{"betterDisplay.apply.dim"} + toggleIds);
}

TEST(BetterDisplayModule, TogglesFlipWhatTheUtilityReads) {
    struct Case {
        QString action, getCommand, answer;
        Commands sets;
        QString message;
    };
    // The reading ignores case and surrounding white space, so " ON\n" is on, and 1 counts as on
    // too. An answer that is neither on nor off, such as "none" or "connection error", sends no
    // set command at all, as the present state is needed to choose the new one.
    const QList<Case> cases{
        {"betterDisplay.toggleNightShift", "get -nightShift", " ON\n", {{"set", "-nightShift=off"}}, "Night Light off"},
        {"betterDisplay.toggleNightShift", "get -nightShift", "off", {{"set", "-nightShift=on"}}, "Night Light on"},
        {"betterDisplay.toggleDarkMode", "get -darkMode", "", {{"set", "-darkMode=on"}}, "Dark Mode on"},
        {"betterDisplay.toggleDarkMode", "get -darkMode", "1", {{"set", "-darkMode=off"}}, "Dark Mode off"},
        {"betterDisplay.toggleNightShift", "get -nightShift", "none", {}, "Couldn't read Night Light"},
        {"betterDisplay.toggleDarkMode", "get -darkMode", "connection error", {}, "Couldn't read Dark Mode"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.utility->answer(c.getCommand, c.answer);
        EXPECT_EQ(f.perform(c.action), c.message) << c.answer.toStdString();
        Commands sets = f.utility->recorded();
        // Stops the test here if nothing was recorded, since takeFirst must not be called on an
        // empty list.
        ASSERT_FALSE(sets.isEmpty());
        // The read has to come first; what is left in the list after taking it off are the set
        // commands.
        EXPECT_EQ(sets.takeFirst(), c.getCommand.split(' '));
        EXPECT_EQ(sets, c.sets) << c.answer.toStdString();
    }
}

TEST(BetterDisplayModule, ATogglesFailuresAreToldNotHidden) {
    Fixture f;
    f.utility->answer("get -nightShift", std::nullopt);
    EXPECT_EQ(f.perform("betterDisplay.toggleNightShift"), "Couldn't read Night Light");
    f.utility->answer("get -darkMode", "off");
    // The read succeeds and the write gets no answer, so the message names the state that was
    // asked for and not the one before.
    f.utility->answer("set -darkMode=on", std::nullopt);
    EXPECT_EQ(f.perform("betterDisplay.toggleDarkMode"), "Couldn't turn Dark Mode on");
    f.utility->location.reset();
    f.client.resetDetection();
    // Clears the commands of the two earlier toggles, so that the empty list below speaks for the
    // last one alone: without a utility not even the read is sent.
    f.utility->forget();
    EXPECT_EQ(f.perform("betterDisplay.toggleDarkMode"), "Display control is not available on this system.");
    EXPECT_TRUE(f.utility->recorded().isEmpty());
}

TEST(BetterDisplayModule, ReloadFeedsTheSchedulerAndDeactivateStopsIt) {
    Fixture f;
    // The fixture's clock stands at 10:00, so an entry for 9:00 is already the active one and
    // applies as soon as the scheduler runs.
    f.section.schedules = {{.id = "e1", .profileId = "night", .hour = 9, .minute = 0, .displayName = "DP-1", .isEnabled = true}};
    f.module.apply(f.section);
    f.module.activate();
    EXPECT_FALSE(f.module.scheduler().isRunning()); // scheduling is off
    f.section.schedulingEnabled = true;
    f.module.apply(f.section);
    // Comes after apply, which hands in the edited section; the reload then feeds the schedules to
    // the scheduler and starts it.
    f.module.reloadConfig();
    EXPECT_TRUE(f.module.scheduler().isRunning());
    // The night profile makes five commands, and the entry's display name is passed along with
    // them as -name.
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 5; }));
    EXPECT_EQ(f.utility->recorded().first(), (QStringList{"set", "-brightness=0.3", "-name=DP-1"}));
    // A reload applies the active entry again; a pause survives deactivation and reloads.
    f.module.pauseAutomations(0);
    f.module.deactivate();
    EXPECT_FALSE(f.module.scheduler().isRunning());
    f.module.reloadConfig();
    EXPECT_TRUE(f.module.isPausedIndefinitely());
    f.module.resumeAutomations();
    // Runs the check by hand instead of waiting for the timer. With the pause lifted the entry
    // applies once more, and five further commands make ten.
    f.module.scheduler().check();
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 10; }));
    // Without entries the scheduler does not run.
    f.section.schedules.clear();
    f.module.apply(f.section);
    f.module.reloadConfig();
    EXPECT_FALSE(f.module.scheduler().isRunning());
}

// The day profile sends three commands per run, so the recorded count tells how many runs there
// were: 3, then 6, then 9.
TEST(BetterDisplayModule, AScheduledApplyThatFailedIsTriedAgainButOneThisSystemCannotDoIsNot) {
    Fixture f;
    f.section.schedulingEnabled = true;
    f.section.schedules = {{.id = "e1", .profileId = "day", .hour = 9, .minute = 0, .displayName = "", .isEnabled = true}};
    f.module.apply(f.section);
    // A monitor that did not answer: the entry stays unapplied and the next check runs it again.
    f.utility->answer("set -brightness=0.8", std::nullopt);
    f.module.reloadConfig();
    // No entry being applied means the run has ended, failed or not. All three commands went out
    // although the first got no answer.
    ASSERT_TRUE(waitUntil([&] { return !f.module.scheduler().applyingEntryId(); }));
    EXPECT_EQ(f.utility->recorded().size(), 3);
    EXPECT_FALSE(f.module.scheduler().lastAppliedEntryId());
    f.module.scheduler().check();
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 6; }));
    // Brightness that this system cannot change at all: the rest applied, the entry counts as done.
    f.utility->answerWith("set -brightness=0.8", FakeDisplayUtility::notHere("Brightness", "no DDC/CI monitor"));
    // The second run has to be over first, because a check during a run does not start another.
    ASSERT_TRUE(waitUntil([&] { return !f.module.scheduler().applyingEntryId(); }));
    f.module.scheduler().check();
    ASSERT_TRUE(waitUntil([&] { return f.module.scheduler().lastAppliedEntryId() == "e1"; }));
    f.module.scheduler().check();
    QTest::qWait(50);
    // Still nine: the last check found the entry recorded as applied and sent nothing.
    EXPECT_EQ(f.utility->recorded().size(), 9);
}

TEST(BetterDisplayModule, DisplayControlIsLookedForOnlyWhileTheModuleRuns) {
    Fixture f;
    int itemsChanged = 0;
    // Counts how often the module says that its palette items changed, which happens once the
    // probe after an activation has its result.
    f.module.onItemsChanged = [&] { ++itemsChanged; };
    QTest::qWait(20);
    EXPECT_EQ(f.utility->reachCount(), 0); // made, not activated: nothing probed
    f.module.activate();
    ASSERT_TRUE(waitUntil([&] { return itemsChanged == 1; }));
    EXPECT_EQ(f.utility->reachCount(), 1);
    EXPECT_TRUE(f.client.reach());
    f.module.reloadConfig(); // a section change probes nothing again
    f.module.deactivate();
    // Deactivating lets go of the display control and drops the reach the client held, so the next
    // activation has to probe again.
    ASSERT_TRUE(waitUntil([&] { return f.utility->restCount() == 1; }));
    EXPECT_FALSE(f.client.reach());
    f.module.deactivate(); // twice lets go once
    f.module.activate();
    ASSERT_TRUE(waitUntil([&] { return itemsChanged == 2; }));
    // Two probes for two activations, and still one release, although deactivate was called twice.
    EXPECT_EQ(f.utility->reachCount(), 2);
    EXPECT_EQ(f.utility->restCount(), 1);
}
