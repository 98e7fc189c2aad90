/*
 * Checks the session as a plain model without a server or widgets: undo history, routes,
 * selection, ids, hit testing, the pages made for sending and change notifications. Freezing a
 * screen makes its route the current one, and edits then apply to that route's marks. Marks are
 * kept per route, while one undo history spans the routes, so several tests go back and forth
 * between routes to tell the two apart. The clock is a field of the fixture, which makes ids
 * predictable.
 */
#include "FeedbackTestSupport.h"

#include "VododoziZer/Session.h"

#include <QSignalSpy>

using namespace VododoziZer;
using namespace FeedbackTest;
using P = FeedbackSession::Property;

namespace {

// The image only has to exist for a page to get a screenshot, so it is tiny and does not match the
// screen's size.
Screen screen(const QString& route, QSizeF size = {800, 600}, bool withImage = false) {
    Screen s{route, route + QStringLiteral(" title"), size, {}, 1};
    if (withImage) {
        s.image = QImage(8, 6, QImage::Format_RGB32);
        s.image.fill(Qt::white);
    }
    return s;
}

QList<AnchorPoint> two() { return {anchor("#a"), anchor("#b")}; }

// The session reads the clock through a lambda on each use, so a test moves time by assigning to
// now.
struct SessionTest : ::testing::Test {
    qint64 now = 1700000000;
    FeedbackSession session{fixedMeasure, [this] { return now; }};

    void add(const DrawnMark& mark) {
        session.edit([&](QList<DrawnMark>& list) { list.append(mark); });
    }
    // Counts the signals that name this property and ignores the others, as one call may announce
    // several properties.
    int changes(QSignalSpy& spy, P property) {
        int n = 0;
        for (const auto& args : spy) n += args.at(0).value<P>() == property;
        return n;
    }
};

} // namespace

TEST_F(SessionTest, EditsRecordOneUndoStepOnlyWhenSomethingChanged) {
    bool called = false;
    session.edit([&](QList<DrawnMark>&) { called = true; });
    EXPECT_FALSE(called) << "no screen, no change";

    session.freeze(screen(QStringLiteral("A")));
    add(rectMark("m1", {0, 0}, {50, 50}));
    add(rectMark("m2", {10, 10}, {60, 60}));
    // Leaves a step to redo. An edit that is recorded discards the redo history, so canRedo()
    // reveals whether the next edits were recorded.
    session.undo();
    ASSERT_TRUE(session.canRedo());
    session.edit([](QList<DrawnMark>& list) { list.removeIf([](const DrawnMark& m) { return m.id == QStringLiteral("absent"); }); });
    EXPECT_TRUE(session.canRedo()) << "a change that changes nothing keeps the redo history";
    // Writes to the list but leaves it equal, so the session has to compare the contents rather
    // than notice the access.
    session.edit([](QList<DrawnMark>& list) { list.last() = list.last(); });
    EXPECT_TRUE(session.canRedo());
    session.redo();
    EXPECT_EQ(session.currentMarks().size(), 2);

    // Two steps back empty the list and the history, so neither the unchanged edits nor the freeze
    // had recorded a step.
    session.undo();
    session.undo();
    EXPECT_TRUE(session.currentMarks().isEmpty());
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.order(), QStringList{QStringLiteral("A")}) << "undo leaves the order alone";
}

TEST_F(SessionTest, UndoRestoresTheWholeMapAcrossRoutes) {
    session.freeze(screen(QStringLiteral("A")));
    add(rectMark("a1", {0, 0}, {50, 50}));
    session.freeze(screen(QStringLiteral("B")));
    add(rectMark("b1", {0, 0}, {50, 50}));
    session.freeze(screen(QStringLiteral("A")));
    session.setSelection(QStringLiteral("a1"));
    // The newest step is the one on B, although A is current, so undo removes b1 and leaves a1
    // alone. The selection is dropped even though the selected mark still exists.
    session.undo();
    EXPECT_EQ(session.selection(), std::nullopt);
    EXPECT_TRUE(session.marks().value(QStringLiteral("B")).isEmpty()) << "the other route's edit is undone";
    EXPECT_EQ(session.currentMarks().size(), 1) << "the current route shows what it holds";
    session.redo();
    EXPECT_EQ(session.marks().value(QStringLiteral("B")).size(), 1);

    // These two take back b1 and a1, so the third undo finds an empty history and must do nothing,
    // not even clear the selection.
    session.undo();
    session.undo();
    session.setSelection(QStringLiteral("x"));
    session.undo();
    EXPECT_EQ(session.selection(), QStringLiteral("x")) << "an empty history leaves the selection";
}

TEST_F(SessionTest, DeletingMarksKeepsTheRouteInItsPlace) {
    for (const char* route : {"A", "B"}) {
        session.freeze(screen(QString::fromUtf8(route)));
        add(rectMark(QStringLiteral("%1-1").arg(route), {0, 0}, {50, 50}, two()));
    }
    session.freeze(screen(QStringLiteral("A")));
    session.deleteSelection();
    EXPECT_EQ(session.totalMarks(), 2) << "nothing selected";
    session.setSelection(QStringLiteral("A-1"));
    session.deleteSelection();
    EXPECT_EQ(session.selection(), std::nullopt);
    // Deleting the last mark leaves an empty list under the route. The route keeps its place in
    // the order but no longer counts as marked and gives no page.
    EXPECT_EQ(session.order(), (QStringList{"A", "B"}));
    EXPECT_EQ(session.markedRoutes(), QStringList{"B"});
    EXPECT_TRUE(session.marks().contains(QStringLiteral("A")));
    EXPECT_EQ(session.pages({}).size(), 1);

    session.freeze(screen(QStringLiteral("B")));
    session.setSelection(QStringLiteral("B-1"));
    session.deleteSelection();
    EXPECT_TRUE(session.isEmpty());
    session.setNote(QStringLiteral("  \n\t "));
    EXPECT_TRUE(session.isEmpty()) << "a blank note counts as empty";
    session.setNote(QStringLiteral(" x "));
    EXPECT_FALSE(session.isEmpty());

    session.freeze(screen(QStringLiteral("C")));
    add(rectMark("c", {0, 0}, {50, 50}));
    session.freeze(screen(QStringLiteral("A")));
    add(rectMark("a", {0, 0}, {50, 50}));
    // The order is now A, B, C. B is skipped for having no marks, and A stands before C although
    // it was marked again later.
    EXPECT_EQ(session.markedRoutes(), (QStringList{"A", "C"})) << "a route marked again comes back at its old place";
}

TEST_F(SessionTest, IdentifiersAndClearing) {
    // An id is made of the clock's value and a counter that goes up with each id.
    EXPECT_EQ(session.newId(), QStringLiteral("m1700000000-1"));
    EXPECT_EQ(session.newId(), QStringLiteral("m1700000000-2")) << "a standing clock still gives new ids";
    now = 1700000123;
    session.setTool(Tool::rect);
    session.setColor(MarkColor::green);
    session.setModel(QStringLiteral("opus"));
    session.setFollowUpOf(4);
    session.freeze(screen(QStringLiteral("A")));
    add(rectMark("m", {0, 0}, {9, 9}));
    session.setNote(QStringLiteral("note"));
    session.setStatus(FeedbackSession::Status::sent());
    session.setPanelOpen(true);
    const qint64 identity = session.sendIdentity();

    // Clearing drops the work but keeps the tool, the colour and the model. The counter behind the
    // ids runs on, so the next id ends in 3, and the send identity moves up by one.
    session.clear();
    EXPECT_EQ(session.sendIdentity(), identity + 1);
    EXPECT_EQ(session.newId(), QStringLiteral("m1700000123-3"));
    EXPECT_EQ(session.tool(), Tool::rect);
    EXPECT_EQ(session.color(), MarkColor::green);
    EXPECT_EQ(session.model(), QStringLiteral("opus"));
    EXPECT_FALSE(session.screen().has_value());
    EXPECT_TRUE(session.screens().isEmpty());
    EXPECT_TRUE(session.marks().isEmpty());
    EXPECT_TRUE(session.order().isEmpty());
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.note(), QString());
    EXPECT_EQ(session.followUpOf(), std::nullopt);
    EXPECT_EQ(session.status(), std::nullopt);
    EXPECT_FALSE(session.panelOpen());
}

TEST_F(SessionTest, HandlesAndMarksUnderThePointer) {
    session.freeze(screen(QStringLiteral("A")));
    add(rectMark("under", {100, 100}, {200, 200}));
    add(rectMark("over", {150, 100}, {250, 200}));
    EXPECT_EQ(session.handle({100, 100}), std::nullopt) << "only the selected mark has handles";
    // The point lies exactly on the right edge of "under" and 3 points below the top edge of
    // "over". The later mark wins although the earlier one is nearer.
    EXPECT_EQ(session.mark({200, 103})->id, QStringLiteral("over")) << "where both outlines pass, the later mark is on top";
    EXPECT_EQ(session.mark({100, 150})->id, QStringLiteral("under"));
    // Inside both rectangles but 25 points from the nearest edge: a rectangle is hit on its
    // outline, not on its area.
    EXPECT_EQ(session.mark({175, 150}), std::nullopt);

    session.setSelection(QStringLiteral("under"));
    // The reach is exclusive: 113 - 100 = 13 misses, 12.99 hits.
    EXPECT_EQ(session.handle({113, 100}), std::nullopt) << "exactly 13 points away";
    EXPECT_EQ(session.handle({112.99, 100}), (DrawnMark::Handle{DrawnMark::Handle::Kind::corner, 0}));
    // Five points from (200, 200), which is corner 2; corner 0 is the starting point (100, 100).
    EXPECT_EQ(session.handle({200, 195}), (DrawnMark::Handle{DrawnMark::Handle::Kind::corner, 2}));
    session.freeze(screen(QStringLiteral("B")));
    session.setSelection(QStringLiteral("under"));
    // The point is on a corner of "under", and its id is still selected, but handles are looked
    // for among the current route's marks.
    EXPECT_EQ(session.handle({100, 100}), std::nullopt) << "the selected mark is on another route";
}

TEST_F(SessionTest, PagesCutRoutesTitlesAndMarks) {
    const QString longRoute = QString(501, QLatin1Char('r'));
    const QString exactRoute = QString(500, QLatin1Char('e'));
    QList<QString> routes{longRoute, exactRoute};
    // Together with the two long ones this makes 32 routes, two above the page limit, and route i
    // sits at index i.
    for (int i = 2; i < 32; ++i) routes.append(QStringLiteral("route %1").arg(i));
    for (int i = 0; i < routes.size(); ++i) {
        Screen s = screen(routes[i], {799.5, 600.49}, i != 1);
        if (i == 0) s.title = QString(301, QLatin1Char('t'));
        session.freeze(s);
        // The first route gets more marks than a page takes. On each route the mark with n = 1 has
        // no anchors.
        const int count = i == 0 ? 120 : 2;
        for (int n = 0; n < count; ++n) add(rectMark(QStringLiteral("%1-%2").arg(i).arg(n), {0, 0}, {10, 10}, n == 1 ? QList<AnchorPoint>{} : two()));
    }
    QList<qsizetype> listSizes;
    // The callback makes the screenshot and gets the uncut list of marks, whose size is noted for
    // the last check.
    const auto pages = session.pages([&](const Screen& s, const QList<DrawnMark>& marks) {
        listSizes.append(marks.size());
        return std::optional(QStringLiteral("shot of ") + s.route.left(8));
    });
    ASSERT_EQ(pages.size(), 30) << "at most 30 pages";
    // 501 characters are cut to 499 plus the ellipsis, which makes 500 again; the route of exactly
    // 500 stays whole. Titles work the same way with a limit of 300.
    EXPECT_EQ(pages[0].route, QString(499, QLatin1Char('r')) + QChar(0x2026));
    EXPECT_EQ(pages[0].title, QString(299, QLatin1Char('t')) + QChar(0x2026));
    EXPECT_EQ(pages[1].route, exactRoute);
    EXPECT_EQ(pages[29].route, QStringLiteral("route 29"));
    EXPECT_EQ(pages[0].viewport, (Viewport{800, 600})) << "rounded, halves away from zero";
    // The cut comes before the filter: 120 marks become 100, then one without anchors drops out.
    // Filtering first would give 100.
    EXPECT_EQ(pages[0].marks.size(), 99) << "the first 100 marks, less the one without anchors";
    EXPECT_EQ(pages[2].marks.size(), 1);
    EXPECT_EQ(pages[0].screenshot, QStringLiteral("shot of rrrrrrrr"));
    EXPECT_EQ(pages[1].screenshot, std::nullopt) << "no image, no screenshot";
    ASSERT_FALSE(listSizes.isEmpty());
    EXPECT_EQ(listSizes.first(), 120) << "the screenshot sees every mark of the route";
}

TEST_F(SessionTest, NotifiesOnlyRealChanges) {
    QSignalSpy spy(&session, &FeedbackSession::changed);
    // These three set what a new session already holds, so no signal may follow.
    session.setTool(Tool::arrow);
    session.setNote(QString());
    session.setSelection(std::nullopt);
    EXPECT_EQ(spy.size(), 0);
    session.setTool(Tool::text);
    session.setDraft(rectMark("d", {0, 0}, {1, 1}));
    session.setDraft(rectMark("d", {0, 0}, {1, 1}));
    session.setDraft(rectMark("d", {0, 0}, {1, 1}, two()));
    EXPECT_EQ(changes(spy, P::tool), 1);
    // The second draft equals the first and is silent; the third differs only in its anchors and
    // is announced.
    EXPECT_EQ(changes(spy, P::draft), 2) << "anchors take part in equality";
    // The screen was already empty, yet both calls are announced.
    session.setScreen(std::nullopt);
    session.setScreen(std::nullopt);
    EXPECT_EQ(changes(spy, P::screen), 2) << "screens are not compared";
    session.setStatus(FeedbackSession::Status::error(QStringLiteral("a")));
    session.setStatus(FeedbackSession::Status::error(QStringLiteral("a")));
    session.setStatus(FeedbackSession::Status::error(QStringLiteral("b")));
    // The message takes part in the comparison: the repeated "a" is silent, while "b" counts as a
    // new status.
    EXPECT_EQ(changes(spy, P::status), 2);
}
