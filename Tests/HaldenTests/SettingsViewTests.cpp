// The settings view offscreen: sidebar, section requests, search activity, page stack and row highlights.
#include "ModuleSections.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/SearchFieldView.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/SettingsSearchResultsList.h"
#include "Halden/Settings/SettingsSearchResultsPane.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/ShortcutHintPanel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"
#include "Platform/PlatformRegistry.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>

#include <functional>
#include <QTest>

namespace {

using S = SettingsSection;

// Holds the folder and the configuration but no view, so a test can set its integrations first and
// then open one or several views on the result.
struct ViewFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};

    // Changes a copy and hands it back through setConfig, the step by which views that are already
    // open learn of the change; editing the copy alone would have no effect.
    void setIntegration(const QString& id, bool enabled) {
        HaldenConfig c = config.config();
        c.setIntegrationEnabled(id, enabled);
        config.setConfig(c);
    }
};

// A new identifier on each call makes every push a page of its own, even when the same test pushes
// several. The counter goes up when a page is dismissed, which lets tests tell a removed page from
// one that is still open.
void pushPage(SettingsView& view, int* dismissed) {
    view.pageNavigation()->present(QUuid::createUuid(), [] { return new QWidget; }, [dismissed] { ++*dismissed; });
}

// Sends the request through the shared notification centre, with the section under the key
// "object". The parameter is a QVariant so that a value that is not text can be sent as well.
void request(const QVariant& object) {
    NotificationCenter::shared().post(Notifications::settingsSectionRequested, {{QStringLiteral("object"), object}});
}

QStringList sidebarTitles(const SettingsView& view) {
    QStringList titles;
    for (SidebarRow* row : view.sidebarRows()) titles << row->text();
    return titles;
}

TEST(SettingsView, OpensOnTheRequestedSectionOrGeneral) {
    ViewFixture f;
    SettingsView general(f.config);
    EXPECT_EQ(general.selectedSection(), S::general);
    EXPECT_NE(qobject_cast<GeneralPane*>(general.currentPane()), nullptr);
    // Opening on a section whose integration is off still shows it; a section without a pane is an empty area.
    ASSERT_FALSE(f.config.config().isIntegrationEnabled("reachy"));
    // The flag only governs the sidebar and requests; a section passed to the constructor is taken
    // as it is, here with Reachy switched off.
    SettingsView reachy(f.config, SettingsSections::reachy);
    EXPECT_EQ(reachy.selectedSection(), SettingsSections::reachy);
    EXPECT_NE(qobject_cast<ReachyPane*>(reachy.currentPane()), nullptr);
    EXPECT_FALSE(reachy.isSearchActive());
    SettingsView routine(f.config, SettingsSections::routine);
    ASSERT_NE(routine.currentPane(), nullptr);
    // Even without a pane there is a current widget, so callers get an empty one and not null.
    EXPECT_TRUE(routine.currentPane()->children().isEmpty());
}

TEST(SettingsView, SidebarListsGroupsOfVisibleSections) {
    ViewFixture f;
    for (S s : SettingsSections::allCases())
        if (!SettingsSections::integrationId(s).isEmpty()) f.setIntegration(SettingsSections::integrationId(s), false);
    SettingsView view(f.config);
    // The 11 sections without an integration flag, in sidebar order. Nine of them come before the
    // integrations group, which is why the slice further down starts at index 9.
    EXPECT_EQ(sidebarTitles(view), QStringList({"General", "Shortcuts", "Search Palette", "Windows", "Clipboard", "File Manager",
                                                "Applications", "Web Search", "Voice Transcription", "Integration Store",
                                                "Advanced"}));
    // Apple Shortcuts stays out on this system, also with its flag on.
    PlatformRegistry::shared().set<AppleShortcuts>(std::make_shared<UnavailableAppleShortcuts>());
    f.setIntegration("shortcuts", true);
    f.setIntegration("betterDisplay", true);
    f.setIntegration("aiProcessing", true);
    // Widgets released with deleteLater stay alive until the event loop delivers their deletion.
    // No loop runs at this point, so the deletions are delivered by hand before the rows are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The titles are read while the unavailable tool is still registered; the registry is cleared
    // right afterwards so later tests do not inherit it.
    const QStringList titles = sidebarTitles(view);
    PlatformRegistry::shared().reset<AppleShortcuts>();
    // Display was enabled before AI Processing but is listed after it: the position comes from the
    // group's order, not from the order of enabling.
    EXPECT_EQ(titles.mid(9, 3), QStringList({"AI Processing", "Display", "Integration Store"}));
    EXPECT_FALSE(titles.contains("Apple Shortcuts"));
    // Changing the list of sections must leave the selection where it was, with exactly the
    // General row marked.
    for (SidebarRow* row : view.sidebarRows()) EXPECT_EQ(row->isSelected(), row->section() == S::general);
}

TEST(SettingsView, SearchIsActiveForWordsOrACombination) {
    ViewFixture f;
    SettingsView view(f.config);
    // Blank text is no search: spaces and a tab leave the section's pane in place.
    view.searchField()->textField()->setText("  \t ");
    EXPECT_FALSE(view.isSearchActive());
    EXPECT_EQ(qobject_cast<SettingsSearchResultsPane*>(view.currentPane()), nullptr);
    view.searchField()->textField()->setText("");
    // Key code 0 is a real key, so the presence of a combination must be decided by whether the
    // optional holds a value; a test for non-zero would miss this one.
    view.setSearchShortcut(quint16(0), ModifierSet::leftCommand);
    EXPECT_TRUE(view.isSearchActive());
    EXPECT_NE(qobject_cast<SettingsSearchResultsPane*>(view.currentPane()), nullptr);
    // The combination is taken away first, so the search that follows rests on the words alone.
    view.setSearchShortcut(std::nullopt, {});
    view.searchField()->textField()->setText(" gen ");
    EXPECT_TRUE(view.isSearchActive());
    auto* results = qobject_cast<SettingsSearchResultsPane*>(view.currentPane());
    ASSERT_NE(results, nullptr);
    ASSERT_FALSE(results->groupedResults().isEmpty());
    // The spaces around " gen " do not spoil the match, and the group for General comes first.
    EXPECT_EQ(results->groupedResults().first().first, S::general);
}

// Requests name a listed section by its identifier text; anything else changes nothing.
TEST(SettingsView, SectionRequestsAreObeyedOrIgnored) {
    ViewFixture f;
    f.setIntegration("tasks", true);
    f.setIntegration("github", false);
    const struct {
        const char* label;
        QVariant object;
        bool obeyed;
    } cases[] = {
        {"listed section", QStringLiteral("tasks"), true},
        {"always listed", QStringLiteral("advanced"), true},
        {"disabled integration", QStringLiteral("github"), false},
        {"letter case", QStringLiteral("Tasks"), false},
        {"unknown", QStringLiteral("nothing"), false},
        {"not a text", QVariant(2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new view per case, because an obeyed request changes the selection and ends the
        // search, which would alter the starting point of the next case.
        SettingsView view(f.config);
        // An active search makes the difference visible: an obeyed request ends it, an ignored one
        // leaves it running.
        view.setSearchQuery("clip");
        request(c.object);
        if (c.obeyed) {
            EXPECT_EQ(SettingsSections::rawValue(view.selectedSection()), c.object.toString());
            EXPECT_FALSE(view.isSearchActive());
            EXPECT_TRUE(view.searchField()->textField()->text().isEmpty());
            // A request names only a section, so no row inside it is marked.
            EXPECT_EQ(view.highlightState()->targetId(), std::nullopt);
        } else {
            // An ignored request leaves both the starting selection and the search alone; doing
            // half of the work would count as a failure.
            EXPECT_EQ(view.selectedSection(), S::general);
            EXPECT_TRUE(view.isSearchActive());
        }
    }
}

// "Task Settings…" opens the window on Tasks or asks an open one for it: either way its row is scrolled into
// view, and no row runs under the slim scroller.
TEST(SettingsView, SidebarShowsTheSelectedRowClearOfTheScroller) {
    ViewFixture f;
    f.setIntegration("tasks", true);
    for (bool requested : {false, true}) {
        SCOPED_TRACE(requested ? "requested while open" : "opened on Tasks");
        // Without a section the view opens on General and the request comes later; otherwise Tasks
        // is selected before the view has any size. Both ways must end with the row scrolled into
        // view.
        SettingsView view(f.config, requested ? std::nullopt : std::optional<S>(SettingsSections::tasks));
        // The view is laid out as if shown but does not appear on the screen; row positions are
        // meaningful only after that layout.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(700, 450);
        view.show();
        // Layout and scrolling can depend on events that post further events, so several rounds
        // are run, before the request and again after it.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (requested) request(QStringLiteral("tasks"));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QScrollArea* scroll = view.sidebarScrollArea();
        auto* bar = qobject_cast<HaldenScroller*>(scroll->verticalScrollBar());
        ASSERT_TRUE(bar);
        // If the rows all fitted, the check that Tasks is in view would pass without any
        // scrolling, so the test first makes sure there is something to scroll.
        ASSERT_GT(bar->maximum(), 0) << "the sidebar must scroll at this height";
        SidebarRow* tasks = nullptr;
        for (SidebarRow* row : view.sidebarRows())
            if (row->section() == SettingsSections::tasks) tasks = row;
        ASSERT_TRUE(tasks);
        EXPECT_TRUE(tasks->isSelected());
        // Row coordinates are relative to its parent, which moves while scrolling. Mapped to the
        // viewport, the row is fully visible exactly when its rectangle lies inside the viewport's
        // own.
        const QRect inViewport(tasks->mapTo(scroll->viewport(), QPoint(0, 0)), tasks->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << "Tasks row at y " << inViewport.y();
        const int scrollerLeft = bar->mapTo(scroll, QPoint(0, 0)).x();
        // Compares the last pixel column of a row, width less one, with the scroller's left edge,
        // both in the scroll area's coordinates. Equal values would already be an overlap of one
        // pixel, hence the strict comparison.
        for (SidebarRow* row : view.sidebarRows())
            EXPECT_LT(row->mapTo(scroll, QPoint(row->width() - 1, 0)).x(), scrollerLeft) << row->text().toStdString();
    }
}

TEST(SettingsView, RequestForTheSelectedSection) {
    ViewFixture f;
    SettingsView view(f.config);
    view.setSearchQuery("clip");
    request(QStringLiteral("general"));
    // General is selected already, so the search must be ended by the request itself and not as a
    // by-product of a changed selection.
    EXPECT_FALSE(view.isSearchActive());
    EXPECT_NE(qobject_cast<GeneralPane*>(view.currentPane()), nullptr);
    // With no search and a page open the selection does not change, so the page stays.
    int dismissed = 0;
    pushPage(view, &dismissed);
    request(QStringLiteral("general"));
    EXPECT_EQ(view.pageNavigation()->pages().size(), 1);
    EXPECT_EQ(dismissed, 0);
}

TEST(SettingsView, PageStackFollowsSelectionSearchAndBackButton) {
    ViewFixture f;
    SettingsView view(f.config, S::clipboard);
    int dismissed = 0;
    pushPage(view, &dismissed);
    // With a single page the way back leads to the section, so the title names it; with more pages
    // open, the page below is another page and the title is plain "Back".
    EXPECT_EQ(view.pageStackHost()->backTitle(), "Clipboard");
    pushPage(view, &dismissed);
    pushPage(view, &dismissed);
    EXPECT_EQ(view.pageStackHost()->backTitle(), "Back");
    QWidget* top = view.pageStackHost()->topFrame();
    ASSERT_NE(top, nullptr);
    // Escape closes the top page only: three pages become two and one dismissal is counted.
    QTest::keyClick(top, Qt::Key_Escape);
    EXPECT_EQ(view.pageNavigation()->pages().size(), 2);
    EXPECT_EQ(dismissed, 1);

    // A search removes every page; ending it brings none back.
    view.setSearchQuery("a");
    EXPECT_TRUE(view.pageNavigation()->pages().isEmpty());
    // The two remaining pages are dismissed as well, and each reports it: 1 + 2 = 3. The page
    // pushed after this brings the count to 4.
    EXPECT_EQ(dismissed, 3);
    view.setSearchQuery("");
    EXPECT_TRUE(view.pageNavigation()->pages().isEmpty());

    // A change of section removes them too.
    pushPage(view, &dismissed);
    view.setSelectedSection(S::finder);
    EXPECT_TRUE(view.pageNavigation()->pages().isEmpty());
    EXPECT_EQ(dismissed, 4);
}

TEST(SettingsView, ClickingARowLeavesTheSearch) {
    ViewFixture f;
    SettingsView view(f.config);
    // Finds the row anew for each use, so no pointer to a row is kept from one case to the next.
    auto row = [&view](S section) -> SidebarRow* {
        for (SidebarRow* r : view.sidebarRows())
            if (r->section() == section) return r;
        return nullptr;
    };
    ASSERT_NE(row(S::finder), nullptr);
    ASSERT_NE(row(S::general), nullptr);
    struct Case {
        const char* name;
        std::function<void()> search;
        S click;
    };
    // The cases share one view and their order matters: the first leaves Finder selected, which
    // makes the second a click on the section that is selected already. The third starts from a
    // combination and goes back to General.
    const QList<Case> cases{
        {"words, another section", [&] { view.setSearchQuery("web"); }, S::finder},
        {"words, the selected section", [&] { view.setSearchQuery("web"); }, S::finder},
        {"combination", [&] { view.setSearchShortcut(KeyCode::leftArrow, ModifierSet::leftCommand); }, S::general},
    };
    for (const Case& c : cases) {
        c.search();
        ASSERT_TRUE(view.isSearchActive()) << c.name;
        ASSERT_NE(qobject_cast<SettingsSearchResultsPane*>(view.currentPane()), nullptr) << c.name;
        row(c.click)->click();
        EXPECT_FALSE(view.isSearchActive()) << c.name;
        // Both parts of the search must be cleared, the words and the combination; one left over
        // would keep the search active.
        EXPECT_EQ(view.searchField()->query(), "") << c.name;
        EXPECT_EQ(view.searchField()->shortcutKeyCode(), std::nullopt) << c.name;
        EXPECT_EQ(view.selectedSection(), c.click) << c.name;
        EXPECT_TRUE(row(c.click)->isSelected()) << c.name;
        EXPECT_EQ(view.currentPane()->objectName(), QStringLiteral("settingsDetailPane.") + SettingsSections::rawValue(c.click))
            << c.name;
    }
}

TEST(SettingsView, BothClearButtonsEndTheirPartOfTheSearch) {
    ViewFixture f;
    SettingsView view(f.config);
    view.show();
    SearchFieldView* field = view.searchField();
    // isVisibleTo asks whether the button would be visible once the field is, so the answer
    // depends on the button's own state and not on the window's.
    EXPECT_FALSE(field->clearShortcutButton()->isVisibleTo(field));
    QTest::keyClicks(field->textField(), "web");
    // The words and the combination are now set together, so that clearing one can be seen to
    // leave the other.
    view.setSearchShortcut(KeyCode::leftArrow, ModifierSet::leftCommand);
    EXPECT_TRUE(field->clearShortcutButton()->isVisibleTo(field));

    field->clearShortcutButton()->click();
    // This button drops the combination only; the other button then removes the words, and with
    // neither left the section's pane comes back.
    EXPECT_EQ(view.shortcutKeyCode(), std::nullopt);
    EXPECT_FALSE(field->clearShortcutButton()->isVisibleTo(field));
    EXPECT_TRUE(view.isSearchActive()); // the words still search
    field->clearButton()->click();
    EXPECT_FALSE(view.isSearchActive());
    EXPECT_EQ(view.currentPane()->objectName(), "settingsDetailPane.general");
}

// A combination pressed in the search field's recorder searches at once (a search's combination is never refused,
// so there is nothing to confirm): the detail area lists the shortcuts that use it. While it waits for the press its
// key hint names no Enter and sits under the field, clear of the text box and inside the window; Backspace clears.
TEST(SettingsView, ARecordedCombinationSearchesAtOnce) {
    ViewFixture f;
    // Takes the combination from the default shortcuts. An entry without a key code is passed
    // over, and the two assertions below stop the test if the default is no longer the left arrow
    // that is pressed later.
    std::optional<EditableShortcutEntry> leftHalf;
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(f.config.config()))
        if (e.action == "Left Half" && e.keyCode) leftHalf = e;
    ASSERT_TRUE(leftHalf);
    ASSERT_EQ(leftHalf->keyCode, KeyCode::leftArrow);
    SettingsView view(f.config);
    // A fixed position and size give the hint a known window to stay within.
    view.setGeometry(20, 20, 700, 500);
    view.show();
    ShortcutRecorderView* recorder = view.searchField()->recorder();
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());

    const QWidget* hint = ShortcutHintPanel::current();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->accessibleName(), QString::fromUtf8(ShortcutHintPanel::textWithoutConfirm));
    // The hint's geometry is compared in screen coordinates, so the text box and the recorder are
    // mapped to global positions before the comparison.
    const QRect at = hint->geometry();
    const QLineEdit* text = view.searchField()->textField();
    EXPECT_FALSE(at.intersects(QRect(text->mapToGlobal(QPoint()), text->size()))) << "over the search field";
    EXPECT_GE(at.top(), recorder->mapToGlobal(QPoint(0, recorder->rect().bottom())).y()) << "not under the recorder";
    const QRect window = view.frameGeometry();
    EXPECT_TRUE(at.left() >= window.left() && at.right() <= window.right()) << "beyond the window's edge at " << at.left();

    // The one press both ends the recording and starts the search; the hint must be gone with it.
    QTest::keyClick(recorder, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(ShortcutHintPanel::current(), nullptr);
    EXPECT_EQ(view.shortcutKeyCode(), KeyCode::leftArrow);
    auto* results = qobject_cast<SettingsSearchResultsPane*>(view.currentPane());
    ASSERT_NE(results, nullptr) << "no search";
    QStringList shortcuts;
    // Other sections may have results for the same combination, so just the rows of the Shortcuts
    // section are collected. A single title shows that the key and its modifiers are matched
    // together.
    for (const auto& [section, rows] : results->groupedResults())
        for (const SettingsSearchResult& row : rows)
            if (section == S::shortcuts) shortcuts << row.title;
    EXPECT_EQ(shortcuts, QStringList{"Left Half"});

    QTest::mouseClick(recorder, Qt::LeftButton);
    // Backspace counts as clearing only while the recorder is recording, hence the click before
    // it. With no words in the field, the search ends as soon as the combination is gone.
    QTest::keyClick(recorder, Qt::Key_Backspace);
    EXPECT_FALSE(view.isSearchActive());
    EXPECT_EQ(view.currentPane()->objectName(), "settingsDetailPane.general");
}

TEST(SettingsView, DisablingTheSelectedIntegrationSelectsTheStore) {
    ViewFixture f;
    f.setIntegration("tasks", true);
    f.setIntegration("github", true);
    SettingsView view(f.config, SettingsSections::tasks);
    // Switching off another integration must not move the selection; only losing the selected
    // section itself sends the view to the store.
    f.setIntegration("github", false);
    EXPECT_EQ(view.selectedSection(), SettingsSections::tasks);
    f.setIntegration("tasks", false);
    EXPECT_EQ(view.selectedSection(), S::integrationStore);
}

TEST(SettingsView, NavigationEndsTheSearchAndMarksOnlyWithAnIdentifier) {
    ViewFixture f;
    SettingsView view(f.config);
    // Words and a combination are both set, so navigation has to clear both to end the search.
    view.setSearchQuery("web");
    view.setSearchShortcut(quint16(4), ModifierSet::leftCommand);
    view.navigate(S::webSearch, std::nullopt);
    EXPECT_FALSE(view.isSearchActive());
    EXPECT_EQ(view.shortcutKeyCode(), std::nullopt);
    EXPECT_EQ(view.selectedSection(), S::webSearch);
    // The mark is set with a delay, so an immediate check would pass even if one were on its way.
    // Waiting 50 ms beyond the delay shows that none arrives.
    QTest::qWait(SettingsView::navigateHighlightDelayMs + 50);
    EXPECT_EQ(view.highlightState()->targetId(), std::nullopt);

    view.navigate(S::applications, QStringLiteral("app.x"));
    EXPECT_EQ(view.highlightState()->targetId(), std::nullopt); // 0.15 s later
    // Waited for as it comes: a fixed wait on a loaded machine can end after the mark has already gone again.
    EXPECT_TRUE(waitUntil([&] { return view.highlightState()->targetId() == QStringLiteral("app.x"); }));
}

// Two timelines side by side: jumps to different rows (the second stays its full time) and to the same row
// (the first clearing step clears it).
// The results are painted rows: hit tests, clicks and keys must reach the result under them.
TEST(SettingsSearchResultsPane, PaintedRowsActivateTheirOwnResult) {
    ViewFixture f;
    QList<std::pair<S, std::optional<QString>>> navigated;
    // The pane is used without a settings view; the callback records where it would navigate, so
    // clicks and keys can be checked by the section and identifier they hand over.
    SettingsSearchResultsPane pane(f.config, [&](S s, const std::optional<QString>& id) { navigated.append({s, id}); });
    pane.resize(640, 480);
    pane.show();
    pane.setSearch(QStringLiteral("a"), std::nullopt, {});
    // Delivers events that are still waiting, so the list is up to date before its rows are
    // measured.
    QCoreApplication::sendPostedEvents();
    SettingsSearchResultsList* list = pane.list();
    // The click below uses the third row, index 2, so fewer rows would make the test meaningless.
    ASSERT_GE(list->rowCount(), 3);
    EXPECT_FALSE(pane.noResultsCard()->isVisibleTo(&pane));

    int total = 0;
    for (const auto& group : pane.groupedResults()) total += int(group.second.size());
    // The row count is the sum of the results over the groups; captions are painted but not
    // counted as rows.
    EXPECT_EQ(list->rowCount(), total);
    // Rows are stacked without overlap; the caption gap before a new card belongs to no row.
    for (int r = 1; r < list->rowCount(); ++r) EXPECT_GE(list->rowRect(r).top(), list->rowRect(r - 1).bottom());
    // Two pixels above the first row lies outside the rows, and the hit test answers -1 there
    // instead of picking the nearest one.
    EXPECT_EQ(list->rowAt(QPoint(10, list->rowRect(0).top() - 2)), -1);
    EXPECT_EQ(list->rowAt(list->rowRect(2).center()), 2);

    // A click on the third row navigates to the third result (sections in case order, one after another).
    const SettingsSearchResult third = list->result(2);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
    ASSERT_EQ(navigated.size(), 1);
    EXPECT_EQ(navigated[0].first, third.section);
    // An identifier to mark is passed on just when the result has a key code; otherwise the
    // navigation goes to the section alone.
    EXPECT_EQ(navigated[0].second.has_value(), third.rawKeyCode.has_value());

    // Keyboard: focus starts at the first row; Down moves, Enter activates.
    list->setFocus();
    // Focus starts at row 0, so one Down leads to row 1, and Return activates that result,
    // whatever row was clicked before.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(navigated.size(), 2);
    EXPECT_EQ(navigated[1].first, list->result(1).section);

    // Nothing matches: the "No Results" card replaces the list; a configuration change re-evaluates at once.
    pane.setSearch(QStringLiteral("zzqx"), std::nullopt, {});
    EXPECT_TRUE(pane.noResultsCard()->isVisibleTo(&pane));
    EXPECT_EQ(list->rowCount(), 0);
    HaldenConfig c = f.config.config();
    c.aiProcessing.enabled = true;
    CustomAIAction action;
    action.id = QStringLiteral("zz");
    // The new action's name contains the text still being searched for, so it must turn up without
    // a second call to setSearch.
    action.displayName = QStringLiteral("zzqx rewrite");
    c.aiProcessing.customActions << action;
    f.config.setConfig(c);
    // No events are processed between the configuration change and this check, so the pane has to
    // update within setConfig itself.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->result(0).title, QStringLiteral("zzqx rewrite"));
    EXPECT_FALSE(pane.noResultsCard()->isVisibleTo(&pane));
}

// Each jump starts its own clearing step, which takes effect only while the target is still the
// one it was started for. Jumps at 0 and 1000 ms therefore clear at clearDelayMs and clearDelayMs
// + 1000 when the targets differ.
TEST(SettingsHighlightState, LaterJumpKeepsItsOwnFullTime) {
    SettingsHighlightState different;
    SettingsHighlightState same;
    different.highlight("a");
    same.highlight("a");
    QTest::qWait(1000);
    different.highlight("b");
    same.highlight("a");
    // Ends the wait about 200 ms after the first clearing step. That step belongs to "a": it finds
    // "b" in one state and leaves it, and finds "a" in the other and clears it, although the
    // second jump to "a" was later.
    QTest::qWait(SettingsHighlightState::clearDelayMs - 1000 + 200); // past the first step
    EXPECT_EQ(different.targetId(), QStringLiteral("b"));
    EXPECT_EQ(same.targetId(), std::nullopt);
    // Another second brings the time to about 200 ms after the second step, so "b" has had its
    // full time and is gone.
    QTest::qWait(1000);
    EXPECT_EQ(different.targetId(), std::nullopt);
}

} // namespace
