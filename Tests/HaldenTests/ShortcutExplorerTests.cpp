// The shortcut explorer (model and view offscreen) and the panes' embedded shortcut lists.
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsSearchResultsPane.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/ShortcutProfilesCard.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "Support/TestFolders.h"
#include "WindowManagement/WindowManagementModule.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

using C = ShortcutCategory;

struct Fixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};

    std::optional<ShortcutBinding> overrideFor(const QString& id) const {
        for (const auto& b : config.shortcutOverrides())
            if (b.id == id) return b;
        return std::nullopt;
    }
};

QStringList generalIds(const QList<GeneralShortcutRow>& rows) {
    QStringList ids;
    for (const auto& r : rows) ids << r.id;
    return ids;
}

TEST(ShortcutExplorer, CardsCountsAndProfilesFollowCategoryAndSearch) {
    Fixture f;
    ShortcutExplorerModel m(f.config);
    m.reloadEntries();
    const QList<C> order{C::general,  C::windowManagement,   C::clipboard,   C::applications,
                         C::finder,   C::aiActions,          C::voiceTranscription, C::integrations};
    EXPECT_EQ(m.visibleCategories(), order);
    EXPECT_TRUE(m.showsProfiles());
    const int all = m.count(C::all);
    EXPECT_EQ(all, int(m.entries().size()) + 2);

    struct Case {
        const char* query;
        C category;
        bool profiles;
    } cases[] = {{"power", C::all, true},      {"profile", C::all, true},  {"profiles power", C::all, true},
                 {"power profiles", C::all, false}, {"power", C::finder, false}, {"", C::finder, false}};
    for (const Case& c : cases) {
        m.searchText = c.query;
        m.selectedCategory = c.category;
        EXPECT_EQ(m.showsProfiles(), c.profiles) << c.query;
        // Counts ignore the search and the selection.
        EXPECT_EQ(m.count(C::all), all);
        EXPECT_EQ(m.count(C::general), 2);
    }

    // General rows: "gen" keeps both, "toggle" only the palette row; the combination text matches too.
    m.selectedCategory = C::all;
    m.searchText = "gen";
    EXPECT_EQ(generalIds(m.filteredGeneralRows()), (QStringList{"general.palette", "general.settings"}));
    m.searchText = "toggle";
    EXPECT_EQ(generalIds(m.filteredGeneralRows()), QStringList{"general.palette"});
    m.searchText = "  ctrl+alt+space\t";
    EXPECT_EQ(generalIds(m.filteredGeneralRows()), QStringList{"general.palette"});

    // "none" keeps exactly the single rows without a key.
    m.searchText = "none";
    for (C c : ShortcutExplorerModel::moduleCategories())
        for (const auto& e : m.filteredSingles(c)) EXPECT_FALSE(e.keyCode.has_value()) << e.id.toStdString();
    EXPECT_FALSE(m.filteredSingles(C::windowManagement).isEmpty());

    // Families match as a whole, by label, module or modifier words.
    m.searchText = "downloads paste";
    EXPECT_EQ(m.filteredGroups(C::clipboard).size(), 2);
    m.searchText = "paste entry";
    ASSERT_EQ(m.filteredGroups(C::clipboard).size(), 1);
    EXPECT_EQ(m.filteredGroups(C::clipboard)[0].actionLabel, "Paste Entry #N");

    // Empty states: blanks filter nothing but count as search text.
    m.selectedCategory = C::general;
    m.searchText = "zzz";
    EXPECT_TRUE(m.visibleCategories().isEmpty());
    EXPECT_EQ(m.emptyStateDetail(), "Try a different search or category.");
    m.searchText = "   ";
    EXPECT_EQ(m.visibleCategories(), QList<C>{C::general});
    EXPECT_EQ(m.emptyStateDetail(), "Try a different search or category.");
    m.searchText.clear();
    EXPECT_EQ(m.emptyStateDetail(), "Nothing in this category.");
}

TEST(ShortcutExplorer, EditsLandAsOverridesOrGeneralFields) {
    Fixture f;
    ShortcutExplorerModel m(f.config);
    m.reloadEntries();

    // A single row: side-normalised for a side-agnostic entry, saved at once, then cleared (stays overridden).
    m.setEntry("window.center", quint16(8), ModifierSet::rightOption);
    ASSERT_TRUE(f.overrideFor("window.center"));
    EXPECT_EQ(f.overrideFor("window.center")->modifiers, ModifierSet::option);
    m.setEntry("window.center", std::nullopt, ModifierSet());
    EXPECT_EQ(f.overrideFor("window.center")->keyCode, std::nullopt);
    m.reloadEntries();
    EXPECT_EQ(m.entry("window.center")->keyCode, std::nullopt);
    // An id that left the list saves nothing.
    m.setEntry("nothing.here", quint16(1), ModifierSet::control);
    EXPECT_FALSE(f.overrideFor("nothing.here"));

    // A family: the right Option alone becomes both Option bits on all nine members with digit keys.
    const NumberedGroup group = FoldedShortcuts::fold(m.categoryEntries(C::clipboard)).groups.first();
    m.applyGroupModifiers(ModifierSet::rightOption, group);
    for (int p = 0; p < 9; ++p) {
        const auto o = f.overrideFor(group.memberIds[p]);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->keyCode, digitKeyCodes[p]);
        EXPECT_EQ(o->modifiers, ModifierSet::option);
    }
    m.applyGroupModifiers(ModifierSet(), group);
    for (const QString& id : group.memberIds) {
        EXPECT_EQ(f.overrideFor(id)->keyCode, std::nullopt);
        EXPECT_TRUE(f.overrideFor(id)->modifiers.isEmpty());
    }
    m.reloadEntries();
    EXPECT_TRUE(m.groupModifiers(group).isEmpty());

    // General rows write the general section, not the overrides; clearing brings the default back.
    const GeneralShortcutRow palette = GeneralShortcutRow::all()[0];
    const qsizetype overrides = f.config.shortcutOverrides().size();
    m.setGeneral(palette, quint16(40), ModifierSet::control);
    EXPECT_EQ(f.config.config().general.paletteShortcutKeyCode, quint16(40));
    EXPECT_EQ(m.generalModifiers(palette), ModifierSet::control);
    m.setGeneral(palette, std::nullopt, ModifierSet());
    EXPECT_EQ(f.config.config().general.paletteShortcutKeyCode, std::nullopt);
    EXPECT_EQ(m.generalKeyCode(palette), 49);
    EXPECT_EQ(f.config.shortcutOverrides().size(), overrides);
}

TEST(ShortcutExplorer, ViewShowsAndHidesRowsAndFollowsTheConfiguration) {
    Fixture f;
    ShortcutExplorerView view(f.config);
    view.resize(700, 600);
    view.show();
    EXPECT_TRUE(view.isCardShown(C::general));
    EXPECT_TRUE(view.isProfilesShown());
    EXPECT_TRUE(view.isRowShown("clipboard.directPaste"));
    EXPECT_FALSE(view.isRowShown("clipboard.directPaste.1")); // folded into its family

    // Typing in the field filters at once; chips keep their counts.
    const int allCount = view.chips()[0]->count();
    QTest::keyClicks(view.searchField(), "toggle");
    EXPECT_TRUE(view.isRowShown("general.palette"));
    EXPECT_FALSE(view.isRowShown("general.settings"));
    EXPECT_FALSE(view.isProfilesShown());
    EXPECT_EQ(view.chips()[0]->count(), allCount);

    // A chip narrows to one category; a category without matches shows the empty state.
    QTest::mouseClick(view.chips()[int(C::finder)], Qt::LeftButton);
    EXPECT_TRUE(view.chips()[int(C::finder)]->isSelected());
    EXPECT_FALSE(view.isCardShown(C::general));
    EXPECT_TRUE(view.emptyState()->isVisibleTo(&view));
    EXPECT_EQ(view.emptyStateDetail(), "Try a different search or category.");
    view.setSearchText(QString());
    EXPECT_TRUE(view.isCardShown(C::finder));
    EXPECT_FALSE(view.emptyState()->isVisibleTo(&view));

    // An override made elsewhere shows in the row's recorder.
    view.setSelectedCategory(C::all);
    ShortcutOverrideSaver::save(f.config, "window.leftHalf", quint16(0), ModifierSet::command);
    EXPECT_EQ(view.recorder("window.leftHalf")->text(), "Super+A");

    // A new dictation profile adds its row without leaving the section.
    DictationProfile p;
    p.name = "Notes";
    f.config.updateConfig([&](HaldenConfig& c) { c.transcription.profiles << p; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isRowShown(p.shortcutId()));
}

// The "Shortcut Profiles" search result lands on the explorer with everything listed and the card at the top.
TEST(ShortcutExplorer, ProfilesSearchResultJumpsToTheCard) {
    Fixture f;
    SettingsView view(f.config, SettingsSection::shortcuts);
    view.resize(880, 500);
    view.show();
    auto* explorer = view.currentPane()->findChild<ShortcutExplorerView*>();
    ASSERT_NE(explorer, nullptr);
    explorer->setSelectedCategory(C::finder);
    explorer->setSearchText("window");

    view.setSearchQuery("shortcut profiles");
    auto* results = qobject_cast<SettingsSearchResultsPane*>(view.currentPane());
    ASSERT_NE(results, nullptr);
    std::optional<SettingsSearchResult> profiles;
    for (const auto& [section, rows] : results->groupedResults())
        for (const auto& row : rows)
            if (row.id == "shortcuts.profiles") profiles = row;
    ASSERT_TRUE(profiles.has_value());
    results->activate(*profiles);
    EXPECT_FALSE(view.isSearchActive());
    explorer = view.currentPane()->findChild<ShortcutExplorerView*>();
    ASSERT_NE(explorer, nullptr);
    // The pane came back afresh; change its filters, then the delayed mark arrives and resets them.
    explorer->setSelectedCategory(C::finder);
    explorer->setSearchText("window");
    ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->model().searchText.isEmpty(); }, 2000));
    EXPECT_EQ(explorer->model().selectedCategory, C::all);
    EXPECT_TRUE(explorer->isProfilesShown());
    // The list scrolled down so the card is in view (as far up as the list can scroll).
    QWidget* viewport = explorer->profilesCard()->parentWidget()->parentWidget();
    auto* area = qobject_cast<QScrollArea*>(viewport->parentWidget());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->value() > 0; }, 1000));
    const int top = explorer->profilesCard()->mapTo(viewport, QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + explorer->profilesCard()->height(), viewport->height());
}

bool wholeInViewport(const QScrollArea* area, const QWidget* w) {
    return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
}

// A narrow pane: the chips keep their width, the row scrolls sideways (wheel too) and the chosen chip comes into view.
TEST(ShortcutExplorer, ChipRowScrollsSidewaysToTheChosenChip) {
    Fixture f;
    ShortcutExplorerView view(f.config);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(480, 600);
    view.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QScrollArea* row = view.chipScrollArea();
    QScrollBar* bar = row->horizontalScrollBar();
    EXPECT_TRUE(qobject_cast<HaldenScroller*>(bar));
    for (const ShortcutCategoryChip* chip : view.chips()) EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
    ASSERT_GT(bar->maximum(), 0) << "the chips must be wider than the pane here";
    ShortcutCategoryChip* last = view.chips().last();
    EXPECT_FALSE(wholeInViewport(row, last));

    last->click();
    EXPECT_EQ(view.model().selectedCategory, last->category());
    EXPECT_TRUE(wholeInViewport(row, last));
    view.chips().first()->click();
    EXPECT_TRUE(wholeInViewport(row, view.chips().first()));
    EXPECT_EQ(bar->value(), 0);

    auto wheel = [&](int dy) {
        const QPointF at(10, 10);
        QWheelEvent event(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row->viewport(), &event);
    };
    wheel(-120); // down: to the right
    EXPECT_GT(bar->value(), 0);
    const int moved = bar->value();
    wheel(120);
    EXPECT_LT(bar->value(), moved);
}

TEST(PaneShortcutsSection, RowsFamiliesIconsAndConflicts) {
    Fixture f;
    PaneShortcutsSection yourls(f.config, C::integrations, QString("YOURLS"));
    ASSERT_EQ(yourls.displaySingles().size(), 1);
    EXPECT_EQ(yourls.displaySingles()[0].action, "Shorten Selected URL");
    EXPECT_EQ(yourls.icon("yourls.shortenSelectedURL"), "link");
    EXPECT_EQ(yourls.recorder("yourls.shortenSelectedURL")->text(), "Ctrl+Alt+U");

    PaneShortcutsSection none(f.config, C::integrations, QString("Nobody"));
    EXPECT_TRUE(none.entries().isEmpty());
    EXPECT_EQ(none.card()->titleLabel()->text(), "Shortcuts");

    PaneShortcutsSection clipboard(f.config, C::clipboard);
    ASSERT_EQ(clipboard.displaySingles().size(), 1);
    ASSERT_EQ(clipboard.displayGroups().size(), 4);
    EXPECT_EQ(clipboard.displayGroups()[3].actionLabel, "Paste Last N Downloads (Oldest First)");
    EXPECT_EQ(clipboard.icon("downloads.paste"), "arrow.down.circle");
    EXPECT_EQ(clipboard.icon("clipboard.togglePalette"), "doc.on.clipboard");

    // Excluding one member breaks its family into eight single rows.
    PaneShortcutsSection broken(f.config, C::clipboard, std::nullopt, {"clipboard.directPaste.4"});
    EXPECT_EQ(broken.displayGroups().size(), 3);
    EXPECT_EQ(broken.displaySingles().size(), 9);

    // Conflicts: another row's combination (any side) is refused, the row's own is not, unbound rows never clash.
    PaneShortcutsSection window(f.config, C::windowManagement);
    const ModifierSet rightSides = ModifierSet::rightControl | ModifierSet::rightOption | ModifierSet::rightCommand;
    EXPECT_TRUE(window.checkConflict(124, rightSides, "window.leftHalf"));
    EXPECT_FALSE(window.checkConflict(123, WindowManagementModule::defaultModifiers, "window.leftHalf"));
    EXPECT_FALSE(window.checkConflict(99, WindowManagementModule::defaultModifiers, "window.leftHalf"));

    // A family recorder records Option alone and stores the digits on all nine members; every list reloads.
    const NumberedGroup entryFamily = clipboard.displayGroups()[0];
    clipboard.applyGroupModifiers(ModifierSet::leftOption, entryFamily);
    EXPECT_EQ(f.overrideFor("clipboard.directPaste.9")->keyCode, quint16(25));
    EXPECT_EQ(f.overrideFor("clipboard.directPaste.9")->modifiers, ModifierSet::option);
    EXPECT_EQ(clipboard.recorder("clipboard.directPaste")->text(), "Alt+1–9");
    EXPECT_EQ(broken.entries()[1].modifiers, ModifierSet::option); // the other list follows the overrides

    // A cleared single row stays unbound after a reload.
    window.setEntry("window.leftHalf", std::nullopt, ModifierSet());
    window.loadEntries();
    EXPECT_EQ(window.entries()[0].keyCode, std::nullopt);
    EXPECT_EQ(window.recorder("window.leftHalf")->text(), "Click to record");
}

} // namespace
