// Settings > Routine on a real configuration and a routine module with in-memory presence and calendar.
#include "Halden/Settings/Routine/RoutinePane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "Support/FakeRoutineParts.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// Drives the Routine settings pane without mocks of the configuration: a real ConfigManager writes
// to a temporary folder, and a real RoutineModule runs on fake presence, calendar, overlay and
// prompt. Edits go through the pane's own widgets and are read back with routine(), while store()
// changes the configuration from outside to see whether the widgets follow. The calendar is shared
// by fixture and module, so a test can alter its access or list after the pane exists. Each test
// builds the fixture before the pane, because the pane is constructed from the fixture's
// configuration and module and must be destroyed before them.
struct PaneFixture {
    // Must stay above config, whose initializer reads folder.path(). Members are built in
    // declaration order and destroyed in reverse, so the folder also outlives the ConfigManager.
    TemporaryAppFolder folder;
    QTemporaryDir routineFolder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeCalendar> calendar = std::make_shared<FakeCalendar>();
    std::shared_ptr<RoutineModule> module;

    explicit PaneFixture(CalendarAccess access = CalendarAccess::granted) {
        // Set before the module receives the calendar, so whatever the module or pane reads first
        // is already this state.
        calendar->accessState = access;
        RoutineModule::Services s;
        s.presence = std::make_unique<FakePresence>();
        s.calendar = calendar;
        s.overlay = std::make_unique<FakeOverlay>();
        s.confirmation = std::make_unique<FakePrompt>();
        module = std::make_shared<RoutineModule>(routineFolder.path(), std::move(s));
    }
    // Returns a copy, so a result is a snapshot. Tests call it again after an edit instead of
    // keeping an earlier one.
    RoutineConfig routine() const { return config.config().routine; }
    // Hands only the routine section to the callback and goes through updateConfig, so observers
    // hear of it as of any other change. Called before the pane is built it sets the starting
    // values; called afterwards it acts as an outside edit.
    void store(const std::function<void(RoutineConfig&)>& change) {
        config.updateConfig([&](HaldenConfig& c) { change(c.routine); });
    }
};

// Tests depend on the count of five, on the ids "a" to "e", and on "b" being Team in the Office
// 365 group.
QList<RoutineCalendar> fiveCalendars() {
    return {{"a", "Work", "Office 365"}, {"b", "Team", "Office 365"}, {"c", "Home", "Personal"},
            {"d", "Birthdays", "Personal"}, {"e", "Holidays", "Personal"}};
}

} // namespace

TEST(RoutinePane, OpensOnBreaksWhenTheCalendarAnswersAndOnSetupOtherwise) {
    for (const auto& [access, tab] : {std::pair{CalendarAccess::granted, RoutineSettingsTab::breaks},
                                      std::pair{CalendarAccess::denied, RoutineSettingsTab::setup},
                                      std::pair{CalendarAccess::notDetermined, RoutineSettingsTab::setup}}) {
        // A new fixture and pane for each case, because the tab is picked while the pane is built
        // and does not move when access changes later.
        PaneFixture f(access);
        RoutinePane pane(f.config, f.module);
        EXPECT_EQ(pane.tab(), tab);
        // isVisibleTo asks whether the widget would show if the pane were shown, so the pane
        // itself can stay hidden.
        EXPECT_EQ(pane.breaksTab()->isVisibleTo(&pane), tab == RoutineSettingsTab::breaks);
        EXPECT_EQ(pane.setupTab()->isVisibleTo(&pane), tab == RoutineSettingsTab::setup);
    }
    PaneFixture f;
    RoutinePane pane(f.config, f.module);
    // Access is granted by default here, so the pane starts on Breaks and the click on segment 0
    // is a real change to Setup.
    pane.tabs()->click(0);
    EXPECT_EQ(pane.tab(), RoutineSettingsTab::setup);
    EXPECT_TRUE(pane.setupTab()->isVisibleTo(&pane));
}

TEST(RoutinePane, PauseStatesAreParsedOnEveryEditButNotWhenThePaneOpens) {
    // Text is split at commas, spaces and tabs around each part are cut, and empty parts are
    // dropped: " eduroam ,, University ," gives two states, not four. Duplicates and differences
    // in case are kept, so "home", "home" and "Home" stay three entries in typed order.
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral(" eduroam ,, University ,"), {QStringLiteral("eduroam"), QStringLiteral("University")}},
        {QStringLiteral(""), {}},
        {QStringLiteral("\thome\t, home ,Home"), {QStringLiteral("home"), QStringLiteral("home"), QStringLiteral("Home")}},
        {QStringLiteral("a\n, b"), {QStringLiteral("a\n"), QStringLiteral("b")}}, // line breaks are not trimmed
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(RoutinePaneModel::parsePauseStates(typed), stored) << typed.toStdString();

    PaneFixture f;
    f.store([](RoutineConfig& r) {
        r.homeAssistantPauseStates = {QStringLiteral("Home"), QStringLiteral("Office")};
        r.homeAssistantPauseEntity = QStringLiteral(" sensor.phone ");
    });
    // Attached after store() and before the pane, so the count holds only what building the pane
    // writes.
    QSignalSpy writes(&f.config, &ConfigManager::configChanged);
    RoutinePane pane(f.config, f.module);
    EXPECT_EQ(pane.pauseStatesField()->text(), QStringLiteral("Home, Office"));
    EXPECT_EQ(writes.count(), 0); // opening writes nothing

    // setText() empties the field without Qt's textEdited signal; insert() then enters the whole
    // text as one edit, the way a paste would.
    pane.pauseStatesField()->field()->setText(QString());
    pane.pauseStatesField()->field()->insert(QStringLiteral(" eduroam ,, University ,"));
    EXPECT_EQ(f.routine().homeAssistantPauseStates, (QStringList{QStringLiteral("eduroam"), QStringLiteral("University")}));
    pane.pauseStatesField()->field()->selectAll();
    // Deleting the selection leaves an empty text, which has to be stored as an empty list and not
    // as a list holding one empty state.
    pane.pauseStatesField()->field()->del();
    EXPECT_EQ(f.routine().homeAssistantPauseStates, QStringList{});

    pane.entityField()->field()->selectAll();
    pane.entityField()->field()->insert(QStringLiteral(" person.me "));
    EXPECT_EQ(f.routine().homeAssistantPauseEntity, QStringLiteral(" person.me ")); // stored untrimmed
}

TEST(RoutinePane, CalendarsCountAndTheirSwitchesFollowTheExclusionRule) {
    PaneFixture f;
    f.calendar->list = fiveCalendars();
    // "b" is excluded twice, so the list has three items but names two calendars. The row must
    // count calendars: 5 - 2 gives "3 of 5", while subtracting the list's length would give 2.
    f.store([](RoutineConfig& r) { r.excludedCalendarIDs = {QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("b")}; });
    RoutinePane pane(f.config, f.module);
    QNSettingsPageNavigation navigation;
    // Pages opened from the pane land in this navigation, which is how the test counts them.
    QNSettingsPageNavigation::install(&pane, &navigation);
    pane.show();
    ASSERT_TRUE(pane.calendarsRow()->isVisibleTo(pane.setupTab()));
    EXPECT_FALSE(pane.noCalendarsRow()->isVisibleTo(pane.setupTab()));
    EXPECT_EQ(pane.calendarsRow()->value(), QStringLiteral("3 of 5"));

    pane.calendarsRow()->click();
    ASSERT_EQ(navigation.pages().size(), 1);
    ASSERT_TRUE(pane.calendarsPage());
    // Each calendar's switch carries the calendar id as its object name; that name is the only
    // link the lookup uses.
    auto* team = pane.calendarsPage()->findChild<QNSettingsToggle*>(QStringLiteral("b"));
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->isOn()); // listed twice: off
    EXPECT_EQ(team->label()->subtitleLabel()->text(), QStringLiteral("Office 365"));
    QSignalSpy writes(&f.config, &ConfigManager::configChanged);
    // Switching on removes both copies of "b" in a single write. If one copy stayed behind, the
    // calendar would still be excluded.
    team->toggle()->click();
    EXPECT_EQ(f.routine().excludedCalendarIDs, QStringList{QStringLiteral("d")});
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(pane.calendarsRow()->value(), QStringLiteral("4 of 5"));
    // "b" is no longer in the list here, yet switching off still removes first and then appends,
    // so it notifies twice. The removal keeps an id from being listed twice, and the append puts
    // "b" after "d".
    team->toggle()->click();
    EXPECT_EQ(f.routine().excludedCalendarIDs, (QStringList{QStringLiteral("d"), QStringLiteral("b")}));
    EXPECT_EQ(writes.count(), 3); // the removal, then the append

    // "Done" closes the page.
    auto* sheet = qobject_cast<QNSheetView*>(pane.calendarsPage());
    ASSERT_TRUE(sheet && sheet->cancelButton());
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Done"));
    sheet->cancelButton()->click();
    EXPECT_TRUE(navigation.pages().isEmpty());
}

TEST(RoutinePane, WithoutCalendarsTheRowCannotOpenThePage) {
    PaneFixture f;
    RoutinePane pane(f.config, f.module);
    QNSettingsPageNavigation navigation;
    QNSettingsPageNavigation::install(&pane, &navigation);
    pane.show();
    EXPECT_TRUE(pane.noCalendarsRow()->isVisibleTo(pane.setupTab()));
    EXPECT_FALSE(pane.calendarsRow()->isVisibleTo(pane.setupTab()));
    EXPECT_EQ(pane.noCalendarsRow()->label()->titleLabel()->text(), QStringLiteral("No Calendars"));
    EXPECT_EQ(pane.noCalendarsRow()->label()->subtitleLabel()->text(), QStringLiteral("No calendar is available on this system."));
    // A user cannot reach the hidden row, but a click sent from code can. It must open nothing as
    // long as the list is empty.
    pane.calendarsRow()->click();
    EXPECT_TRUE(navigation.pages().isEmpty());

    f.calendar->setCalendars(fiveCalendars()); // the store answers later
    EXPECT_TRUE(pane.calendarsRow()->isVisibleTo(pane.setupTab()));
    EXPECT_EQ(pane.calendarsRow()->value(), QStringLiteral("5 of 5"));
}

TEST(RoutinePane, AccessRowSaysTheCalendarIsMissingAndMovesIntoAdvancedOnceItAnswers) {
    PaneFixture f(CalendarAccess::denied);
    RoutinePane pane(f.config, f.module);
    EXPECT_TRUE(pane.permissionsBlock()->isVisibleTo(&pane));
    EXPECT_EQ(pane.accessRow()->label()->subtitleLabel()->text(), QStringLiteral("Calendar is not available on this system."));
    EXPECT_EQ(pane.accessRow()->trailing(), nullptr);
    // Asked relative to the Advanced content area, so the answer does not depend on whether
    // Advanced is expanded.
    EXPECT_FALSE(pane.grantedCard()->isVisibleTo(pane.setupAdvanced()->contentArea()));

    // The same pane has to swap its two blocks when the calendar reports the change; nothing is
    // rebuilt in between.
    f.calendar->setAccess(CalendarAccess::granted);
    EXPECT_FALSE(pane.permissionsBlock()->isVisibleTo(&pane));
    EXPECT_TRUE(pane.grantedCard()->isVisibleTo(pane.setupAdvanced()->contentArea()));
    EXPECT_EQ(pane.tab(), RoutineSettingsTab::setup); // the tab does not follow by itself
}

TEST(RoutinePane, TimesShowAndStoreMinutesAfterMidnight) {
    // Hours times 60 plus minutes: 7 * 60 + 30 = 450, 23 * 60 = 1380, 7 * 60 + 45 = 465.
    EXPECT_EQ(RoutinePaneModel::timeOf(450), QTime(7, 30));
    EXPECT_EQ(RoutinePaneModel::timeOf(1380), QTime(23, 0));
    EXPECT_EQ(RoutinePaneModel::minutesOf(QTime(7, 45)), 465);
    PaneFixture f;
    RoutinePane pane(f.config, f.module);
    // Nothing was stored, so these are the defaults of a new configuration, 450 and 1380 minutes.
    EXPECT_EQ(pane.wakeTimeEdit()->time(), QTime(7, 30));
    EXPECT_EQ(pane.bedTimeEdit()->time(), QTime(23, 0));
    // The stored unit is the whole minute, so a seconds part in the editor could not be kept.
    EXPECT_FALSE(pane.wakeTimeEdit()->displayFormat().contains(u's'));
    pane.wakeTimeEdit()->setTime(QTime(7, 45));
    EXPECT_EQ(f.routine().wakeTime, 465);
    // The opposite direction: 1320 / 60 = 22, and the open editor must move to 22:00 by itself.
    f.store([](RoutineConfig& r) { r.bedTime = 1320; });
    EXPECT_EQ(pane.bedTimeEdit()->time(), QTime(22, 0));
}

TEST(RoutinePane, SteppersKeepTheirRangesAndSteps) {
    struct Case {
        const char* title;
        qint64 lower, upper, step;
        QString readoutAtLower;
    };
    // The order matters: the loop pairs this list by index with the pane's steppers and with the
    // model's, so a stepper added or moved there needs the same change here.
    const QList<Case> cases{
        {"Break Every", 10, 180, 5, QStringLiteral("10 min")}, {"Break Length", 1, 30, 1, QStringLiteral("1 min")},
        {"Heads-Up", 0, 10, 1, QStringLiteral("0 min")},       {"Postpone By", 1, 30, 1, QStringLiteral("1 min")},
        {"Postpones per Day", 0, 10, 1, QStringLiteral("0")},
    };
    PaneFixture f;
    RoutinePane pane(f.config, f.module);
    // Stops the test on a mismatch, since the loop below would otherwise index past the shorter
    // list.
    ASSERT_EQ(pane.steppers().size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        QNSettingsStepper* stepper = pane.steppers()[i];
        EXPECT_EQ(stepper->label()->titleLabel()->text(), QString::fromLatin1(c.title));
        // A pointer to the member of RoutineConfig behind this stepper, used below to read the
        // stored value instead of the one on the widget.
        const qint64 RoutineConfig::*field = RoutinePaneModel::steppers()[i].field;
        // For "Break Every": set to 10, a step down stays at 10, a step up stores 15; set to 180,
        // a step up stays at 180.
        stepper->setValue(c.lower);
        stepper->stepDown();
        EXPECT_EQ(stepper->value(), c.lower) << c.title;
        EXPECT_EQ(stepper->readoutText(), c.readoutAtLower) << c.title;
        stepper->stepUp();
        EXPECT_EQ(f.routine().*field, c.lower + c.step) << c.title;
        stepper->setValue(c.upper);
        stepper->stepUp();
        EXPECT_EQ(stepper->value(), c.upper) << c.title;
    }
    EXPECT_TRUE(pane.steppers()[4]->isVisibleTo(pane.breaksAdvanced()->contentArea()) ||
                !pane.breaksAdvanced()->isExpanded()); // the last three live under Advanced
    EXPECT_EQ(pane.steppers()[4]->parentWidget()->parentWidget(), pane.steppers()[2]->parentWidget()->parentWidget());
}

TEST(RoutinePane, TheStatusRowFollowsTheModuleAndTakesABreak) {
    PaneFixture f;
    f.store([](RoutineConfig& r) {
        r.enabled = true;
        r.wakeTime = 0;
        r.bedTime = 0;
    });
    // No coordinator runs here, so the test enables and configures the module by hand. That alone
    // does not start it: the row says "Routine is off" until activate().
    f.module->setEnabled(true);
    f.module->apply(f.routine());
    RoutinePane pane(f.config, f.module);
    EXPECT_EQ(pane.statusRow()->label()->titleLabel()->text(), QStringLiteral("Routine is off"));
    f.module->activate();
    // Compared with the module's own line, because the pane is meant to repeat that text and not
    // to word it again.
    EXPECT_EQ(pane.statusRow()->label()->titleLabel()->text(), f.module->statusLine());
    EXPECT_EQ(pane.statusRow()->label()->subtitleLabel()->text(), QStringLiteral("Today: 0 breaks taken, 0 skipped"));
    pane.takeBreakButton()->click();
    EXPECT_EQ(pane.statusRow()->label()->titleLabel()->text(), QStringLiteral("On a break"));
    // Deactivated in the middle of the break, and the row must leave "On a break" at once.
    f.module->deactivate();
    EXPECT_EQ(pane.statusRow()->label()->titleLabel()->text(), QStringLiteral("Routine is off"));
}
