// The settings sidebar by keyboard and as a screen reader reads it: the list "Sections", one entry per section with
// the shown one selected, one Tab stop (the selected row), Up, Down, Home and End that move the selection and the
// focus, and Enter that opens the focused row as Space does. (What the desktop's bridge tells a screen reader on
// the way: SettingsAccessibilityBusX11Tests.)
#include "Halden/Settings/SearchFieldView.h"
#include "Halden/Settings/SettingsView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

namespace {

using S = SettingsSection;

// The members depend on each other in this order: the configuration needs the folder's path and
// the view needs the configuration. Being destroyed in reverse, the view goes before the things it
// refers to.
struct ShownSettings {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    SettingsView view{config};

    // Key presses and focus checks need an active window, so the constructor waits for activation.
    // It uses EXPECT because a fatal assertion returns from its function, which a constructor does
    // not allow.
    ShownSettings() {
        view.resize(1000, 700);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    // Searches the current rows on each call instead of keeping pointers; the result is null for a
    // section that is not listed.
    SidebarRow* row(S section) const {
        for (SidebarRow* r : view.sidebarRows())
            if (r->section() == section) return r;
        return nullptr;
    }
    QString paneName() const { return view.currentPane()->objectName(); }
};

// Builds the object name a section's pane carries, for example "settingsDetailPane.general", so
// tests can tell which pane is shown without knowing its class.
QString paneOf(S section) { return QStringLiteral("settingsDetailPane.") + SettingsSections::rawValue(section); }

TEST(SettingsSidebar, IsAListOfTheSectionsWithTheShownOneSelected) {
    ShownSettings f;
    const QList<SidebarRow*> rows = f.view.sidebarRows();
    // Guards the call to first() below, which needs a non-empty list.
    ASSERT_GT(rows.size(), 10);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows.first()->parentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Sections");
    // Fatal on purpose: the loop uses one index for both the accessible children and the rows, so
    // the two counts have to agree first.
    ASSERT_EQ(list->childCount(), rows.size()) << "the rows only, the group headers left out";
    EXPECT_EQ(rows.size(), f.view.visibleSections().size());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* entry = list->child(i);
        SCOPED_TRACE(entry->text(QAccessible::Name).toStdString());
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_EQ(entry->object(), rows[i]);
        // The links must hold in both directions, from list to entry and back, with the same
        // index.
        EXPECT_EQ(entry->parent(), list);
        EXPECT_EQ(list->indexOfChild(entry), i);
        EXPECT_EQ(entry->text(QAccessible::Name), SettingsSections::title(rows[i]->section()));
        EXPECT_TRUE(entry->state().selectable);
        // The fixture names no section, so the view opens on General and that is the one selected
        // entry.
        EXPECT_EQ(entry->state().selected, rows[i]->section() == S::general);
        EXPECT_EQ(bool(rows[i]->focusPolicy() & Qt::TabFocus), rows[i]->section() == S::general) << "one Tab stop";
    }
    EXPECT_FALSE(f.view.sidebarScrollArea()->focusPolicy() & Qt::TabFocus) << "no stop on the scroll area around them";

    // Chosen otherwise (a search result, a request), the selection follows.
    f.view.setSelectedSection(S::finder);
    // Selection state and Tab stop must move together: the new row gains both and the old row
    // loses both, so Tab still reaches a single row.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(f.row(S::finder))->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(f.row(S::general))->state().selected);
    EXPECT_TRUE(f.row(S::finder)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(f.row(S::general)->focusPolicy() & Qt::TabFocus);
}

TEST(SettingsSidebar, ArrowKeysMoveTheSelectionAndTheFocus) {
    ShownSettings f;
    QList<S> sections; // in sidebar order, by group
    for (SidebarRow* row : f.view.sidebarRows()) sections << row->section();
    ASSERT_EQ(sections.first(), S::general);
    f.row(S::general)->setFocus(Qt::TabFocusReason);
    // The presses build on each other. From General: Down to 1, Down to 2, Up to 1, End to the
    // last row, Down stays there, Home to the first, Up stays there. The ends do not wrap around.
    const struct {
        Qt::Key key;
        S opens;
    } presses[] = {
        {Qt::Key_Down, sections[1]}, {Qt::Key_Down, sections[2]}, {Qt::Key_Up, sections[1]}, {Qt::Key_End, sections.last()},
        {Qt::Key_Down, sections.last()}, {Qt::Key_Home, sections.first()}, {Qt::Key_Up, sections.first()},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(SettingsSections::rawValue(press.opens).toStdString() + " after key " + std::to_string(press.key));
        // The key goes to whichever widget has the focus, not to a chosen row, so a step that
        // moves the selection but leaves the focus behind is noticed by the next press too.
        QTest::keyClick(QApplication::focusWidget(), press.key);
        EXPECT_EQ(f.view.selectedSection(), press.opens);
        EXPECT_EQ(f.paneName(), paneOf(press.opens));
        SidebarRow* shown = f.row(press.opens);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->hasFocus());
        const QAccessible::State state = QAccessible::queryAccessibleInterface(shown)->state();
        EXPECT_TRUE(state.selected && state.focused);
    }
}

TEST(SettingsSidebar, EnterOpensTheFocusedRowAndEndsASearch) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // A new view for each key, so that the search ended by one key is active again for the
        // next.
        ShownSettings f;
        // Finder is selected before the search starts. The key press therefore leaves the
        // selection as it is, and the search has to end even though no section changes.
        f.view.setSelectedSection(S::finder);
        f.view.setSearchQuery(QStringLiteral("web"));
        ASSERT_TRUE(f.view.isSearchActive());
        // While a search is active the detail area does not show the selected section's pane,
        // although the selection itself is kept.
        ASSERT_NE(f.paneName(), paneOf(S::finder));
        f.row(S::finder)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.row(S::finder), key);
        EXPECT_FALSE(f.view.isSearchActive());
        EXPECT_EQ(f.view.searchField()->query(), "");
        EXPECT_EQ(f.paneName(), paneOf(S::finder));
    }
}

} // namespace
