// Settings > BetterDisplay offscreen, on an in-memory display utility.
#include "Halden/Settings/Display/BetterDisplayPane.h"

#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Halden/Settings/Display/ProfileEditorSheet.h"
#include "Halden/Settings/Display/ScheduleEditorSheet.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/AITestSupport.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeDisplayUtility.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The comma expression makes the call while this file's statics are initialised, so it has run
// before a test here builds its ConfigManager.
const bool isolated = (isolateUserDefaults(), true);

using Transport = DisplayUtility::Transport;

// A shown pane with its own folder, config and fake utility for each test. Members are built in
// the order they are declared, and that order matters: config needs the folder's path, client
// needs the utility, and the pane is given both config and client.
struct PaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    // Shared with the client, so a test can change the location, the reach or an answer after the
    // pane is built, and the next check sees it.
    std::shared_ptr<FakeDisplayUtility> utility = std::make_shared<FakeDisplayUtility>();
    BetterDisplayClient client{{utility}};
    QNSettingsPageNavigation navigation;
    RecordingHUDPresenter hud;
    std::unique_ptr<BetterDisplayPane> pane;

    // setUp changes the stored section before the pane exists, so the pane's first rows already
    // show it. Without a setUp the section keeps its defaults, with the three default profiles.
    explicit PaneFixture(const std::function<void(BetterDisplayConfig&)>& setUp = {}) {
        config.updateConfig([&](HaldenConfig& c) {
            c.betterDisplay.enabled = true;
            if (setUp) setUp(c.betterDisplay);
        });
        // The answer has to be ready before the pane is built and runs its first check. "off" is
        // what leads to "some features require Pro".
        utility->answer("get -proAvailable", QStringLiteral("off"));
        pane = std::make_unique<BetterDisplayPane>(config, client);
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(760, 1000);
        pane->show();
        settle();
    }
    ~PaneFixture() {
        // Open pages and sheets are dismissed while the pane they came from still exists; after
        // that the pane goes, ahead of the config and client it was given.
        navigation.dismissAll();
        pane.reset();
    }
    // Returned by value, so a result kept as "before" doesn't change with later updates of the
    // config.
    BetterDisplayConfig stored() const { return config.config().betterDisplay; }
    // Waits for a check under way, then deletes at once what was passed to deleteLater(), which
    // could otherwise stay until an event loop gets to it. If no check is running it doesn't wait,
    // so after a save it mainly clears away closed sheets and replaced rows.
    void settle() {
        EXPECT_TRUE(waitUntil([&] { return !pane->status().isChecking; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void recheck() {
        pane->recheckStatus();
        settle();
    }
    // The cast isn't checked, so row must be a QNSettingsRow, as the pane's profile and schedule
    // rows are.
    QString rowTitle(QWidget* row) const { return static_cast<QNSettingsRow*>(row)->label()->titleLabel()->text(); }
    QString rowSubtitle(QWidget* row) const {
        auto* subtitle = static_cast<QNSettingsRow*>(row)->label()->subtitleLabel();
        return subtitle ? subtitle->text() : QString();
    }
    // Clicks the index-th button of the given type anywhere inside row. The click can change the
    // config and replace the rows, and deferred deletes are carried out before returning, so fetch
    // a row again instead of keeping its pointer.
    template <class Button> void click(QWidget* row, int index = 0) {
        const auto buttons = row->findChildren<Button*>();
        // ASSERT_GT leaves just this function, so the calling test carries on after a missing
        // button. The macro also needs the function to return void.
        ASSERT_GT(buttons.size(), index);
        QTest::mouseClick(buttons[index], Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QStringList profileIds(const BetterDisplayConfig& c) {
    QStringList ids;
    for (const auto& p : c.profiles) ids << p.id;
    return ids;
}
QStringList entryIds(const BetterDisplayConfig& c) {
    QStringList ids;
    for (const auto& e : c.schedules) ids << e.id;
    return ids;
}

// This helper and the one of the same name in the model tests sit in unnamed namespaces, so they
// don't clash when linked into one program.
DisplayScheduleEntry entry(const QString& id, const QString& profile, bool enabled = true) {
    return {.id = id, .profileId = profile, .hour = 8, .minute = 0, .displayName = "", .isEnabled = enabled};
}

} // namespace

TEST(BetterDisplayPane, StatusSaysWhatTheLastCheckFound) {
    PaneFixture f;
    // The token is resolved against the icon itself, so the expected colour comes from the same
    // widget as the colour it is compared with.
    const auto colour = [&](const QNColorToken& token) { return token(f.pane->statusRow()->icon()); };
    EXPECT_EQ(f.pane->statusRow()->label()->titleLabel()->text(), "Display");
    EXPECT_EQ(f.pane->statusRow()->statusText(), "Display tool at /fake/betterdisplaycli — some features require Pro");
    EXPECT_FALSE(f.pane->installHint()->isVisible());
    EXPECT_EQ(f.pane->statusRow()->icon()->resolvedColor(), colour(QNSystemColors::green));

    f.utility->answer("get -proAvailable", QStringLiteral("on"));
    // A new answer alone changes nothing on screen; the status row follows after the next check.
    f.recheck();
    EXPECT_EQ(f.pane->statusRow()->statusText(), "Display tool at /fake/betterdisplaycli — Pro features available");

    // Gone: nothing to control, with the hint.
    f.utility->location.reset();
    f.recheck();
    EXPECT_EQ(f.pane->statusRow()->statusText(),
              "Nothing to control: no display tool, DDC/CI monitor, backlight or color ramps found");
    EXPECT_TRUE(f.pane->installHint()->isVisible());
    EXPECT_EQ(f.pane->statusRow()->icon()->resolvedColor(), colour(QNSystemColors::gray));

    // The desktop with colour ramps only (a virtual display): said so, with the hint; no edition is asked.
    f.utility->location = DisplayUtility::Location{"this desktop", Transport::desktop};
    f.utility->reachAnswer = DisplayUtility::Reach{};
    f.utility->reachAnswer.colourOutputs = 1;
    f.utility->reachAnswer.darkMode = true;
    f.utility->reachAnswer.settings = {"temperature", "gamma", "darkMode"};
    // Clears the recorded commands so that the empty list expected below covers this check alone.
    f.utility->forget();
    // This time the check is started by the row's own button instead of recheckStatus(), which
    // covers the path a user takes.
    QTest::mouseClick(f.pane->statusRow()->button(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.pane->statusRow()->statusText(),
              "Color ramps only (color temperature and gamma) and Dark Mode; no DDC/CI monitor or backlight for brightness");
    EXPECT_TRUE(f.pane->installHint()->isVisible());
    EXPECT_EQ(f.pane->statusRow()->icon()->resolvedColor(), colour(QNSystemColors::orange));
    // No command at all was sent: the -proAvailable question is for the outside tool, and a
    // desktop location doesn't lead to it.
    EXPECT_TRUE(f.utility->recorded().isEmpty());

    // Every check looks again: a monitor found meanwhile counts.
    f.utility->reachAnswer.monitors = {"DELL U2720Q"};
    f.utility->reachAnswer.settings << "brightness" << "contrast";
    f.recheck();
    EXPECT_EQ(f.pane->statusRow()->statusText(), "Found DDC/CI monitor DELL U2720Q, color ramps and Dark Mode");
    EXPECT_FALSE(f.pane->installHint()->isVisible());
    EXPECT_EQ(f.pane->statusRow()->icon()->resolvedColor(), colour(QNSystemColors::green));
}

TEST(BetterDisplayPane, ProfileRowsApplyAndReportTheOutcome) {
    // Declared before the fixture and so destroyed after it, which keeps the message expected
    // until the pane and client are gone. It belongs to the last step, where no utility is found.
    const ExpectedLog noDisplayUtility(QStringLiteral("com.quorlin.app.BetterDisplayClient"),
                                       QStringLiteral("BetterDisplay binary not found"));
    PaneFixture f;
    EXPECT_EQ(f.pane->profileRowIds(), (QStringList{"day", "evening", "night"}));
    QWidget* evening = f.pane->profileRow("evening");
    EXPECT_EQ(f.rowTitle(evening), "Evening");
    EXPECT_EQ(f.rowSubtitle(evening), "Brightness 60% · 4500K · Night Light · Dark");

    // Drops the commands of the pane's first check, so recorded() holds just what applying Day
    // sends.
    f.utility->forget();
    f.click<QNSettingsAccentButton>(f.pane->profileRow("day"));
    // Applying finishes later than the click. The messages add up over the test, so the waits look
    // for the first, second and third one.
    ASSERT_TRUE(waitUntil([&] { return !f.hud.messages.isEmpty(); }));
    EXPECT_EQ(f.hud.messages.last(), "Applied Day");
    // One set command for each of the three adjustments Day stores, in this order. A stored off is
    // sent as "off", while an adjustment that is unset, such as True Tone, sends nothing.
    EXPECT_EQ(f.utility->recorded(), (QList<QStringList>{{"set", "-brightness=0.8"}, {"set", "-nightShift=off"}, {"set", "-darkMode=off"}}));

    // A null answer stands for a command that got no reply. The other three of Night's settings
    // still count as set, so the message names both groups and gives the reason for the failed
    // one.
    f.utility->answer("set -darkMode=on", std::nullopt);
    f.pane->applyProfile("night");
    ASSERT_TRUE(waitUntil([&] { return f.hud.messages.size() == 2; }));
    EXPECT_EQ(f.hud.messages.last(),
              "Night: set brightness, color temperature and Night Light; couldn't set Dark Mode (it gave no answer)");

    f.utility->location.reset();
    // The location is cleared first and detection reset after it, so that the client looks again
    // for the next apply and finds nothing, without a recheck by the pane.
    f.client.resetDetection();
    f.pane->applyProfile("evening");
    ASSERT_TRUE(waitUntil([&] { return f.hud.messages.size() == 3; }));
    EXPECT_EQ(f.hud.messages.last(), "Display control is not available on this system.");
}

TEST(BetterDisplayPane, ProfilesAreAddedAtTheEndEditedInPlaceAndDeletedWithTheirEntries) {
    PaneFixture f([](BetterDisplayConfig& c) {
        // Entry 3 is switched off on purpose: deleting day at the end must take it along with
        // entry 1.
        c.schedules = {entry("1", "day"), entry("2", "night"), entry("3", "day", false), entry("4", "evening")};
    });
    QTest::mouseClick(f.pane->addProfileButton(), Qt::LeftButton);
    ProfileEditorSheet* sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), "New Profile");
    QTest::keyClicks(sheet->nameField(), "  Reading ");
    sheet->save();
    f.settle();
    ASSERT_EQ(f.stored().profiles.size(), 4);
    const DisplayProfile added = f.stored().profiles.last();
    EXPECT_EQ(added.name, "Reading");
    // 36 is the length of a UUID without braces, 32 digits and 4 hyphens. Equality with its own
    // upper-case form rules out lower-case digits.
    EXPECT_EQ(added.id.size(), 36);
    EXPECT_EQ(added.id, added.id.toUpper());
    EXPECT_EQ(f.pane->profileRowIds().last(), added.id);

    f.click<QNSettingsEditButton>(f.pane->profileRow("evening"));
    sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), "Edit Profile");
    // The field opens with "Evening" in it, and typed keys would be added to that name.
    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), "Dusk");
    sheet->save();
    f.settle();
    EXPECT_EQ(profileIds(f.stored()), (QStringList{"day", "evening", "night", added.id}));
    EXPECT_EQ(f.stored().profiles[1].name, "Dusk");

    // An edit whose profile vanished meanwhile writes nothing.
    f.click<QNSettingsEditButton>(f.pane->profileRow("night"));
    sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    // Index 2 is night, the profile being edited. The sheet stays open with its own copy, and
    // saving finds no profile with that id, so it must not add night again.
    f.config.updateConfig([](HaldenConfig& c) { c.betterDisplay.profiles.removeAt(2); });
    const BetterDisplayConfig before = f.stored();
    sheet->save();
    EXPECT_EQ(f.stored(), before);

    f.click<QNSettingsDeleteButton>(f.pane->profileRow("day"));
    EXPECT_EQ(profileIds(f.stored()), (QStringList{"evening", added.id}));
    // Entry 2 still names night: that profile was taken out through the config, not with the
    // pane's delete button, and just the button removes a profile's entries along with it.
    EXPECT_EQ(entryIds(f.stored()), (QStringList{"2", "4"}));
}

TEST(BetterDisplayPane, ScheduleRowsAndTheirSwitches) {
    // Set before the fixture because the pane writes its row titles while it is being built; the
    // last line sets the C locale for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PaneFixture f([](BetterDisplayConfig& c) {
        c.schedules = {entry("1", "day"), entry("2", "gone", false)};
        c.schedules[1].displayName = "DP-1";
    });
    EXPECT_EQ(f.rowTitle(f.pane->scheduleRow("1")), "8:00 AM → Day");
    EXPECT_EQ(f.rowSubtitle(f.pane->scheduleRow("1")), "All displays");
    EXPECT_EQ(f.rowTitle(f.pane->scheduleRow("2")), "8:00 AM → Unknown");
    EXPECT_EQ(f.rowSubtitle(f.pane->scheduleRow("2")), "DP-1");

    const BetterDisplayConfig before = f.stored();
    f.click<QNSwitch>(f.pane->scheduleRow("2"));
    // Built from the earlier section with one field changed, so comparing the whole shows that the
    // click touched nothing but entry 2's switch, even though its profile doesn't exist.
    BetterDisplayConfig expected = before;
    expected.schedules[1].isEnabled = true;
    EXPECT_EQ(f.stored(), expected);

    QTest::mouseClick(f.pane->schedulingToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.stored().schedulingEnabled);

    f.click<QNSettingsDeleteButton>(f.pane->scheduleRow("1"));
    EXPECT_EQ(entryIds(f.stored()), QStringList{"2"});

    // No profiles: no schedule group.
    EXPECT_TRUE(f.pane->scheduleGroup()->isVisible());
    // There is no settle() after this update: the pane follows a config change directly, without a
    // check having to finish.
    f.config.updateConfig([](HaldenConfig& c) { c.betterDisplay.profiles.clear(); });
    EXPECT_FALSE(f.pane->scheduleGroup()->isVisible());
    QLocale::setDefault(QLocale::c());
}

TEST(BetterDisplayPane, TheScheduleEditorAddsAndEditsEntries) {
    // The fields are given by position: id, profile, hour, minute, display, enabled.
    PaneFixture f([](BetterDisplayConfig& c) { c.schedules = {{"E1", "night", 22, 7, "HDMI-1", false}}; });
    QTest::mouseClick(f.pane->addScheduleButton(), Qt::LeftButton);
    ScheduleEditorSheet* sheet = f.pane->scheduleEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), "New Schedule");
    EXPECT_EQ(sheet->profilePicker()->menuButton()->selectedLabel(), "Day");
    // Hours and minutes are shown with two digits, so the 8:00 a new entry starts with reads "08"
    // and "00".
    EXPECT_EQ(sheet->hourDropdown()->selectedLabel(), "08");
    EXPECT_EQ(sheet->minuteDropdown()->selectedLabel(), "00");
    EXPECT_FALSE(sheet->saveButton()->isDisabledLook());
    QTest::keyClicks(sheet->displayField(), "  DELL U2720Q\t");
    sheet->save();
    f.settle();
    ASSERT_EQ(f.stored().schedules.size(), 2);
    DisplayScheduleEntry added = f.stored().schedules.last();
    EXPECT_EQ(added.profileId, "day");
    EXPECT_EQ(added.hour, 8);
    EXPECT_EQ(added.minute, 0);
    // The blanks around the typed name are gone, the one inside it stays.
    EXPECT_EQ(added.displayName, "DELL U2720Q");
    EXPECT_TRUE(added.isEnabled);
    EXPECT_EQ(added.id.size(), 36);

    // An odd stored minute shows and survives; the id and the switch stay.
    f.click<QNSettingsEditButton>(f.pane->scheduleRow("E1"));
    sheet = f.pane->scheduleEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), "Edit Schedule");
    EXPECT_EQ(sheet->minuteDropdown()->selectedLabel(), "07");
    sheet->hourDropdown()->choose(21);
    sheet->save();
    f.settle();
    // Just the hour differs from the entry set up at the start, 21 instead of 22. The comparison
    // would also fail if the minute were moved to a rounder value or the entry switched on.
    EXPECT_EQ(f.stored().schedules.first(), (DisplayScheduleEntry{"E1", "night", 21, 7, "HDMI-1", false}));
}

TEST(BetterDisplayPane, TheProfileEditorKeepsAStoredOffAndNotesProOnlyForTheOutsideTool) {
    PaneFixture f;
    f.click<QNSettingsEditButton>(f.pane->profileRow("day"));
    ProfileEditorSheet* sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    // Day stores Night Shift as off. The toggle says whether the profile sets it, so it is on, and
    // the choice beside it holds the stored false.
    EXPECT_TRUE(sheet->toggle("Night Light")->isOn());
    EXPECT_EQ(sheet->choice("Night Light")->selection(), false);
    EXPECT_TRUE(sheet->isValueShown("Dark Mode"));
    EXPECT_EQ(sheet->choice("Dark Mode")->selection(), false);
    EXPECT_FALSE(sheet->isValueShown("True Tone"));
    // The edition answered "off" in this fixture. The note stands under color temperature, while
    // brightness has no subtitle at all, hence the null label.
    EXPECT_EQ(sheet->toggle("Color Temperature")->label()->subtitleLabel()->text(), "Needs the display tool's Pro edition");
    EXPECT_EQ(sheet->toggle("Brightness")->label()->subtitleLabel(), nullptr);
    const BetterDisplayConfig before = f.stored();
    sheet->save();
    f.settle();
    // Opening and saving without a change must give the same section; a stored off that came back
    // as unset would show up here.
    EXPECT_EQ(f.stored(), before);

    // Choosing On stores on; the intensity row follows Night Shift's switch.
    f.click<QNSettingsEditButton>(f.pane->profileRow("day"));
    sheet = f.pane->profileEditor();
    // Index 0 is the On segment, as the stored true below shows.
    sheet->choice("Dark Mode")->click(0);
    EXPECT_TRUE(sheet->isIntensityShown());
    // This takes Night Shift out of the profile, so it is saved as unset and not as off. The
    // intensity row had been visible before, even with the choice at Off.
    QTest::mouseClick(sheet->toggle("Night Light")->toggle(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isIntensityShown());
    sheet->save();
    f.settle();
    EXPECT_EQ(f.stored().profiles[0].darkMode, true);
    EXPECT_EQ(f.stored().profiles[0].nightShift, std::nullopt);

    // With this desktop's display control nothing is kept for a Pro edition.
    f.utility->location = DisplayUtility::Location{"this desktop", Transport::desktop};
    // The pane has to learn of the new location before the sheet is opened, since the notes depend
    // on what the last check found.
    f.recheck();
    f.click<QNSettingsEditButton>(f.pane->profileRow("night"));
    sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    for (const char* title : {"Color Temperature", "Gain", "Gamma", "Night Light", "Dark Mode", "True Tone"})
        EXPECT_EQ(sheet->toggle(title)->label()->subtitleLabel(), nullptr) << title;
}

TEST(BetterDisplayPane, TheProfileEditorsSwitchesAndValues) {
    PaneFixture f([](BetterDisplayConfig& c) {
        // Brightness 1.7 and the unknown icon are outside what the editor offers, and contrast is
        // unset. The test follows these through the sheet to the saved profile.
        c.profiles = {{.id = "x", .name = "X", .iconName = "not.an.option", .brightness = 1.7, .temperature = 6550, .gamma = 2.35}};
    });
    f.click<QNSettingsEditButton>(f.pane->profileRow("x"));
    ProfileEditorSheet* sheet = f.pane->profileEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->slider("Color Temperature")->readoutText(), "6550K");
    // Gamma is shown as a percentage, 2.35 * 100 = 235, with no limit at 100%.
    EXPECT_EQ(sheet->slider("Gamma")->readoutText(), "235%");
    EXPECT_EQ(sheet->iconPicker()->selection(), "not.an.option");
    EXPECT_FALSE(sheet->isValueShown("Contrast"));

    // Off and on again: the value it had.
    QTest::mouseClick(sheet->toggle("Gamma")->toggle(), Qt::LeftButton);
    // Waits because the value row needn't be gone right after the click. The second click must
    // wait for it too, or both changes would overlap.
    EXPECT_TRUE(waitUntil([&] { return !sheet->isValueShown("Gamma"); }, 2000));
    QTest::mouseClick(sheet->toggle("Gamma")->toggle(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return sheet->isValueShown("Gamma"); }, 2000));
    EXPECT_EQ(sheet->slider("Gamma")->readoutText(), "235%");

    // Blank names cannot be saved.
    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), "   ");
    EXPECT_TRUE(sheet->saveButton()->isDisabledLook());
    const BetterDisplayConfig before = f.stored();
    // Calls save() directly, past the button, so the refusal has to come from the sheet and not
    // just from the button's look. The sheet stays open and is used again below.
    sheet->save();
    EXPECT_EQ(f.stored(), before);
    // The three blanks are still in the field, so the text is now "   Y", which is saved as "Y".
    QTest::keyClicks(sheet->nameField(), "Y");
    EXPECT_FALSE(sheet->saveButton()->isDisabledLook());
    sheet->save();
    f.settle();
    const DisplayProfile saved = f.stored().profiles.first();
    EXPECT_EQ(saved.name, "Y");
    // Still 1.7: showing the value on a slider and saving the sheet doesn't pull it into the
    // slider's range.
    EXPECT_EQ(saved.brightness, 1.7);
    EXPECT_EQ(saved.gamma, 2.35);
    EXPECT_EQ(saved.iconName, "not.an.option");
}

TEST(BetterDisplayPane, ThePalettePrefixIsWrittenAsTyped) {
    PaneFixture f;
    f.pane->triggerRow()->field()->clear();
    // The blank at the end is part of the prefix and must stay, unlike in profile and display
    // names, where blanks at the ends are trimmed. The config is read straight after the keys, so
    // there is no separate save step.
    QTest::keyClicks(f.pane->triggerRow()->field(), "dsp ");
    EXPECT_EQ(f.config.config().search.trigger(BetterDisplayConfig::paletteEntry()), "dsp ");
}
