// The palette's results as a screen reader meets them: a list of rows, each named by its title and subtitle, the
// highlighted row selected and focused while the keys stay in the search field. (The focus events that tell of each
// new row need the desktop's bridge, which offscreen has none: PaletteAccessibilityBusX11Tests hears them.)
#include "PaletteViewFixture.h"

#include "CommandPalette/PaletteRowList.h"
#include "CommandPalette/PaletteSubView.h"
#include "Support/QtPrinters.h"

#include <QAccessible>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows a palette view over four fixed rows and reads its results back through Qt's accessibility
// interfaces, as a screen reader would. entries() walks the interface tree into strings that mark
// selection and focus, while ShownView::expected() builds the same strings from the model, so one
// comparison covers names, order, selection and focus together. The tests that type or set a
// search, or open a sub-view, call settle() before they read the list.
CommandItem row(const char* id, const char* title, const char* subtitle) {
    CommandItem item = paletteItem(QString::fromLatin1(id), QString::fromLatin1(title));
    if (subtitle) item.subtitle = QString::fromLatin1(subtitle);
    return item;
}

// The expected name, worked out apart from the widget: "Calendar" with "Your events" gives
// "Calendar, Your events", and an item without a subtitle gives its title with no trailing comma.
QString spoken(const CommandItem& item) { return item.subtitle ? item.title + QStringLiteral(", ") + *item.subtitle : item.title; }

// The list's entries by name, "*" after the selected ones and "(focused)" after the focused one.
QStringList entries(QAccessibleInterface* list) {
    QStringList out;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* entry = list->child(i);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        // Parent and index are checked as well as the child itself, because a reader walks the
        // tree both ways: child(i) must lead back to this list and to the same i.
        EXPECT_EQ(entry->parent(), list);
        EXPECT_EQ(list->indexOfChild(entry), i) << "its place in the list";
        out << entry->text(QAccessible::Name) + (entry->state().selected ? QStringLiteral(" *") : QString()) +
                   (entry->state().focused ? QStringLiteral(" (focused)") : QString());
    }
    return out;
}

// The view is shown and made active before a test starts, since a row can count as focused only
// while the palette has the keyboard.
struct ShownView : ViewFixture {
    ShownView() {
        model->setItems({row("calc", "Calculator", "Application"), row("cal", "Calendar", "Your events"), row("cam", "Camera", nullptr),
                         row("x", "Xylophone", "Application")});
        view->resize(PaletteContentView::width, 500);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
    }
    // Asked for anew at each call, so a test never leans on an interface kept from before a
    // change.
    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(view->resultList()->widget()); }
    // Gives the row at `focused` both marks and the others none, so a row that is selected but not
    // focused, or a second marked row, fails the comparison.
    QStringList expected(int focused) const {
        QStringList out;
        for (int i = 0; i < model->results().size(); ++i)
            out << spoken(model->results()[i]) + (i == focused ? QStringLiteral(" * (focused)") : QString());
        return out;
    }
};

TEST(PaletteAccessibility, TheResultsAreAListWhoseHighlightedRowHasTheFocus) {
    ShownView f;
    QTest::keyClicks(f.view->searchField(), QStringLiteral("ca"));
    settle();
    // The walk below goes as far as index 2, so at least three results are needed.
    ASSERT_GE(f.model->results().size(), 3) << resultIds(*f.model).join(", ").toStdString();
    QAccessibleInterface* list = f.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Results");
    EXPECT_EQ(entries(list), f.expected(0));
    EXPECT_TRUE(f.view->searchField()->hasFocus()) << "the keys stay in the field";
    const auto nameOf = [&](const char* id) {
        const qsizetype at = resultIds(*f.model).indexOf(QString::fromLatin1(id));
        return at < 0 ? QString() : list->child(int(at))->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf("cal"), "Calendar, Your events");
    EXPECT_EQ(nameOf("cam"), "Camera") << "no subtitle, the title alone";

    // Starting from row 0 this presses Down, Down, Up: the key is chosen by comparing the target
    // with the current index.
    for (int to : {1, 2, 1}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(f.view->handleKey(to > f.model->selectedIndex() ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier));
        ASSERT_EQ(f.model->selectedIndex(), to);
        EXPECT_EQ(entries(f.list()), f.expected(to));
    }
}

TEST(PaletteAccessibility, NoRowIsFocusedWhileThePaletteHasNotTheKeyboard) {
    ShownView f;
    f.view->hide();
    // The search goes straight to the model, because a hidden view gets no typing.
    f.model->handleSearchInput(QStringLiteral("ca"));
    settle();
    f.model->moveSelection(1);
    settle();
    QAccessibleInterface* list = f.list();
    ASSERT_GE(list->childCount(), 3);
    // Selection follows the model even while hidden; only the focus depends on the keyboard.
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(1)->state().focused);
}

// A mode's view of rows (GitHub's actions of a repository) is such a list too, named by the view's title.
TEST(PaletteAccessibility, AModesViewOfRowsIsAListToo) {
    ShownView f;
    struct Rows : PaletteSubView {
        QList<CommandItem> listed{row("open", "Open", "In the browser"), row("pull", "Pull", nullptr)};
        std::optional<QList<CommandItem>> rows() const override { return listed; }
        PaletteSubViewWidget* makeWidget(const PaletteSubViewHost& host, QWidget* parent) override {
            return new PaletteSubViewRowList(host, QStringLiteral("folder"), QStringLiteral("me/repo"), QString(), parent);
        }
    };
    f.model->openSubView(std::make_shared<Rows>());
    settle();
    auto* list = f.view->subViewWidget()->findChild<PaletteRowList*>();
    ASSERT_TRUE(list);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_EQ(a->text(QAccessible::Name), "me/repo");
    EXPECT_EQ(entries(a), QStringList({"Open, In the browser * (focused)", "Pull"}));
    ASSERT_TRUE(f.view->handleKey(Qt::Key_Down, Qt::NoModifier));
    // The list is looked up again after the key, so the check holds whether or not the same widget
    // is still in use.
    EXPECT_EQ(entries(QAccessible::queryAccessibleInterface(f.view->subViewWidget()->findChild<PaletteRowList*>())),
              QStringList({"Open, In the browser", "Pull * (focused)"}));
}

} // namespace
