/*
 * Checks a stack of settings pages from three sides: the stack itself, the presenters that push
 * and remove pages for a view, and the host that shows the top page. A page is pushed with an id,
 * a builder for its content and an action to run when it leaves. Removing one also removes those
 * above it, and the actions run from the top down once the stack is already shorter. The stack is
 * found through the widgets, so a presenter works only below a widget on which one was installed.
 */
#include "KitTestSupport.h"

#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QWidget* label(const QString& text) { return new QLabel(text); }

class PageStack : public ::testing::Test {
protected:
    QNSettingsPageNavigation nav;
    // Names of the pages whose actions have run, in that order.
    QStringList dismissed;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();

    // The name is captured by value because the dismiss action runs long after this call has
    // returned.
    void push(const QUuid& id, const QString& name) {
        nav.present(id, [name] { return label(name); }, [this, name] { dismissed << name; });
    }
};

TEST_F(PageStack, DismissRemovesThePageAndEveryPageAboveInOneChange) {
    push(a, "A");
    push(b, "B");
    push(c, "C");
    EXPECT_EQ(nav.pageIds(), (QList<QUuid>{a, b, c}));
    EXPECT_EQ(nav.currentPage()->id, c);
    QSignalSpy before(&nav, &QNSettingsPageNavigation::pagesAboutToChange);
    QSignalSpy after(&nav, &QNSettingsPageNavigation::pagesChanged);
    // Takes C and B off together, so whoever listens sees one change from three pages to one and
    // never a stack of two.
    nav.dismiss(b);
    EXPECT_EQ(nav.pageIds(), QList<QUuid>{a});
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(dismissed, (QStringList{"C", "B"})) << "top page first";
    nav.dismiss(QUuid::createUuid());
    EXPECT_EQ(after.count(), 1) << "an unknown id changes nothing";
}

TEST_F(PageStack, DismissAllAndDismissTop) {
    QSignalSpy changes(&nav, &QNSettingsPageNavigation::pagesChanged);
    nav.dismissTop();
    nav.dismissAll();
    EXPECT_EQ(changes.count(), 0) << "an empty stack announces nothing";
    push(a, "A");
    push(b, "B");
    push(c, "C");
    nav.dismissTop();
    EXPECT_EQ(dismissed, QStringList{"C"});
    nav.dismissAll();
    EXPECT_TRUE(nav.pages().isEmpty());
    EXPECT_EQ(dismissed, (QStringList{"C", "B", "A"}));
    // Three pushes, one dismissTop() and one dismissAll(), which counts once although it removes
    // two pages.
    EXPECT_EQ(changes.count(), 3 + 2);
    EXPECT_FALSE(nav.currentPage().has_value());
}

TEST_F(PageStack, PresentingAnIdAlreadyOnTheStackChangesNothing) {
    push(a, "A");
    push(b, "B");
    QPointer<QWidget> firstContent = nav.pages()[0].content;
    int built = 0;
    QSignalSpy changes(&nav, &QNSettingsPageNavigation::pagesChanged);
    // A known id makes the whole call void: page A keeps both its content and its first action.
    nav.present(a, [&] { ++built; return label("again"); }, [this] { dismissed << "dropped"; });
    EXPECT_EQ(built, 0) << "the builder is not called";
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(nav.pages()[0].content, firstContent);
    nav.dismissAll();
    EXPECT_FALSE(dismissed.contains("dropped")) << "the new onDismiss is never run";
}

TEST_F(PageStack, ActionsSeeTheShortenedStackAndMayPresentAgain) {
    QList<int> seen;
    nav.present(a, [] { return label("A"); }, {});
    nav.present(b, [] { return label("B"); }, [&] {
        // B is already off the stack when its action runs, so only A is counted, and C presented
        // from here lands directly on A.
        seen << int(nav.pages().size());
        nav.present(c, [] { return label("C"); }, {});
    });
    nav.dismiss(b);
    EXPECT_EQ(seen, QList<int>{1});
    EXPECT_EQ(nav.pageIds(), (QList<QUuid>{a, c}));
}

TEST_F(PageStack, PagesCloseThemselvesThroughTheirDismissAction) {
    push(a, "A");
    push(b, "B");
    QNSheetDismissAction closeA = qnSheetDismiss(nav.pages()[0].content);
    closeA();
    EXPECT_TRUE(nav.pages().isEmpty()) << "a page's own dismissal takes the pages above it too";
    EXPECT_EQ(dismissed, (QStringList{"B", "A"}));
    // The action may be kept and called after its page has left, so it must find out for itself
    // that there is nothing to do.
    closeA();
    EXPECT_EQ(dismissed.size(), 2) << "no second dismissal";

    // Outlives the stack it belongs to, which is destroyed at the end of the block.
    QNSheetDismissAction orphan;
    {
        QNSettingsPageNavigation shortLived;
        shortLived.present(c, [] { return label("C"); }, {});
        orphan = qnSheetDismiss(shortLived.pages()[0].content);
    }
    orphan(); // the stack is gone: nothing happens
}

TEST_F(PageStack, ContentIsDeletedAfterThePageLeaves) {
    push(a, "A");
    QPointer<QWidget> content = nav.pages()[0].content;
    nav.dismiss(a);
    ASSERT_TRUE(content) << "still there while the actions run";
    // The content is deleted through deleteLater(). No event loop runs in the test, and
    // processEvents() does not handle deferred deletes, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(content);
}

// A presenting view inside a host that provides the stack.
class PagePresentation : public ::testing::Test {
protected:
    PagePresentation() {
        // Installed on the window, not on the view: the presenters below are given only the view
        // and find the stack through its parent.
        QNSettingsPageNavigation::install(&window, &nav);
        view = new QWidget(&window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(view);
    }
    QWidget window;
    QNSettingsPageNavigation nav;
    QWidget* view;
    int callerDismissals = 0;
};

TEST_F(PagePresentation, FlagPushesAtFirstShowAndFalseRemovesThePage) {
    int built = 0;
    QNPagePresented* sheet = qnSheet(view, 480, 600, [this] { ++callerDismissals; }, [&] { ++built; return label("Editor"); });
    // There is no page yet, but the flag must be remembered for the moment the view is shown.
    sheet->setPresented(true);
    EXPECT_TRUE(nav.pages().isEmpty()) << "not yet shown";
    showAt(window, {300, 200});
    ASSERT_EQ(nav.pages().size(), 1) << "a flag already true pushes when the view is first shown";
    EXPECT_EQ(nav.currentPage()->id, sheet->pageID());
    EXPECT_EQ(built, 1);

    nav.present(QUuid::createUuid(), [] { return label("Above"); }, {});
    // Clearing the flag works like dismissing the page by its id, so the page pushed above it by
    // someone else goes as well.
    sheet->setPresented(false);
    EXPECT_TRUE(nav.pages().isEmpty()) << "the page and every page above it";
    EXPECT_EQ(callerDismissals, 1);

    // The id belongs to the presenter and stays the same, while the content is built afresh for
    // the new push.
    sheet->setPresented(true);
    EXPECT_EQ(nav.currentPage()->id, sheet->pageID()) << "the same id again";
    EXPECT_EQ(built, 2) << "built once per push";
}

TEST_F(PagePresentation, SelfDismissalAndHostPopsClearTheFlagOnce) {
    showAt(window, {300, 200});
    QNPagePresented* sheet = qnSheet(view, 0, 0, [this] { ++callerDismissals; }, [] { return label("Editor"); });
    QSignalSpy flag(sheet, &QNPagePresented::isPresentedChanged);
    sheet->setPresented(true);
    // Looks up the page's own dismiss action and runs it at once, as a close button inside the
    // page would.
    qnSheetDismiss(nav.currentPage()->content)();
    EXPECT_FALSE(sheet->isPresented());
    EXPECT_TRUE(nav.pages().isEmpty());
    EXPECT_EQ(callerDismissals, 1);
    // One change to true and one back to false; the dismissal must not report the flag twice.
    EXPECT_EQ(flag.count(), 2);

    sheet->setPresented(true);
    // The page is removed by the stack without the presenter being asked, and the flag must follow
    // here too.
    nav.dismissTop();
    EXPECT_FALSE(sheet->isPresented());
    EXPECT_EQ(callerDismissals, 2);
}

TEST_F(PagePresentation, WidthAndHeightHaveNoEffect) {
    showAt(window, {300, 200});
    QNPagePresented* small = qnSheet(view, 10, 10, {}, [] { return label("x"); });
    QNPagePresented* large = qnSheet(view, 5000, 5000, {}, [] { return label("y"); });
    small->setPresented(true);
    large->setPresented(true);
    EXPECT_EQ(nav.pages().size(), 2);
}

TEST_F(PagePresentation, WithoutAStackNothingIsShown) {
    QWidget lonely;
    showAt(lonely, {100, 100});
    QNPagePresented* sheet = qnSheet(&lonely, 0, 0, {}, [] { return label("x"); });
    sheet->setPresented(true);
    // The flag keeps the caller's value even though no page could be pushed.
    EXPECT_TRUE(sheet->isPresented());
    EXPECT_TRUE(nav.pages().isEmpty());
}

struct Item {
    int id;
    QString name;
};

// A page is open as long as there is an item, whichever it is. Replacing item 1 by item 2 neither
// pushes a page, nor builds content, nor runs the caller's action, which is why the count below is
// still 1 after the item is cleared.
TEST_F(PagePresentation, ItemPagesFollowTheItemIdentity) {
    showAt(window, {300, 200});
    QStringList built;
    auto* sheet = qnSheet<Item>(view, 0, 0, [this] { ++callerDismissals; }, [&](const Item& item) {
        built << item.name;
        return label(item.name);
    });
    sheet->setItem(Item{1, "first"});
    ASSERT_EQ(nav.pages().size(), 1);
    sheet->setItem(Item{2, "second"});
    EXPECT_EQ(nav.pages().size(), 1);
    EXPECT_EQ(built, QStringList{"first"}) << "the page keeps the content built for the first item";

    sheet->setItem(std::nullopt);
    EXPECT_TRUE(nav.pages().isEmpty());
    EXPECT_EQ(callerDismissals, 1);

    sheet->setItem(Item{3, "third"});
    qnSheetDismiss(nav.currentPage()->content)();
    EXPECT_FALSE(sheet->item().has_value()) << "a page that closes itself leaves no item behind";
    EXPECT_EQ(callerDismissals, 2);
}

TEST(QNPageStackHost, ShowsOnlyTheTopPageWithItsBackBar) {
    QNSettingsPageNavigation nav;
    QNPageStackHost host(&nav);
    host.setSectionTitle("Search");
    auto* pane = new QLabel("pane");
    host.setPane(pane);
    showAt(host, {500, 400});
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(QNSettingsPageNavigation::from(pane), &nav) << "the stack is in the pane's environment";

    nav.present(QUuid::createUuid(), [] { return label("first"); }, {});
    EXPECT_FALSE(pane->isVisible());
    // The pane is disabled as well as hidden, so that it takes no input while a page covers it.
    EXPECT_FALSE(pane->isEnabled());
    // The first page leads back to the pane and so names its section; a page above another says
    // only "Back".
    EXPECT_EQ(host.backTitle(), "Search");
    QWidget* first = host.topFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());

    nav.present(QUuid::createUuid(), [] { return label("second"); }, {});
    EXPECT_EQ(host.backTitle(), "Back");
    EXPECT_FALSE(first->isVisible()) << "pages below the top are hidden";
    // The page's content is a plain label, so the only button to be found in the frame is the one
    // in the back bar.
    auto* back = host.topFrame()->findChild<QAbstractButton*>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "Back");
    back->click();
    EXPECT_EQ(nav.pages().size(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(host.topFrame()->isVisible());

    QTest::keyClick(host.topFrame(), Qt::Key_Escape);
    EXPECT_TRUE(nav.pages().isEmpty()) << "Escape goes back";
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->isEnabled());
}

TEST(QNPageStackHost, EscapeInAPageWithAFooterCancelsInstead) {
    QNSettingsPageNavigation nav;
    QNPageStackHost host(&nav);
    host.setPane(new QLabel("pane"));
    showAt(host, {500, 400});
    int cancels = 0;
    // The cancel action only counts and does not close the page. If Escape reached the host as
    // well, the page would be gone.
    nav.present(QUuid::createUuid(), [&] { return new QNSheetView("Edit", "Cancel", QString("Save"), false, true, [&] { ++cancels; }, [] {}); }, {});
    auto* sheet = host.topFrame()->findChild<QNSheetView*>();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(nav.pages().size(), 1) << "the sheet's cancel answers Escape first";
}

} // namespace
