#include "TaskIntegration/Panel/TaskOverlayGeometry.h"
#include "TaskIntegration/Panel/TaskOverlayPresentation.h"
#include "TaskIntegration/Panel/TaskOverlayRow.h"
#include "TaskIntegration/Panel/TaskPanelControls.h"
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

namespace {

TaskInput titled(const QString& title) {
    TaskInput input;
    input.title = title;
    return input;
}

// The expanded panel follows store changes with one rebuild per event-loop turn, and none while hidden: it catches
// up when shown.
class ExpandedView : public testing::Test {
protected:
    QTemporaryDir dir;
    TaskStore store{dir.path()};
    TaskOverlayPresentation presentation;
    QList<double> heights;
    std::unique_ptr<TaskOverlayView> view;

    void SetUp() override {
        TaskOverlayView::Callbacks callbacks;
        callbacks.onPreferredHeightChange = [this](double height) { heights.append(height); };
        view = std::make_unique<TaskOverlayView>(store, presentation, TaskOverlayMode::expanded, [] {}, callbacks);
        view->state().selectScope(TaskOverlayScope::all);
        view->resize(360, 880);
    }
    // The row class has no meta-object of its own, so findChildren<TaskOverlayRow*>() would match every widget.
    QList<TaskOverlayRow*> rows() const {
        QList<TaskOverlayRow*> out;
        for (QWidget* child : view->findChildren<QWidget*>())
            if (auto* row = dynamic_cast<TaskOverlayRow*>(child)) out.append(row);
        return out;
    }
    QStringList rowTitles() const {
        QStringList titles;
        for (const TaskOverlayRow* row : rows()) titles.append(row->task().title);
        titles.sort();
        return titles;
    }
    static double heightFor(int rows) {
        return TaskOverlayMetrics::rowHeight * rows + TaskOverlayMetrics::chromeHeight;
    }
};

TEST_F(ExpandedView, ChangesOfOneTurnRebuildOnce) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(store.create(titled(QStringLiteral("task %1").arg(i))));
    view->show();
    QCoreApplication::processEvents();
    heights.clear();
    for (int i = 10; i < 13; ++i) ASSERT_TRUE(store.create(titled(QStringLiteral("task %1").arg(i))));
    QCoreApplication::processEvents();
    EXPECT_EQ(heights, QList<double>{heightFor(13)}); // one rebuild for the three changes
    EXPECT_EQ(rowTitles().size(), 13);
}

TEST_F(ExpandedView, HiddenViewCatchesUpWhenShown) {
    ASSERT_TRUE(store.create(titled("one")));
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowTitles(), QStringList{"one"});

    view->hide();
    ASSERT_TRUE(store.create(titled("two")));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowTitles(), QStringList{"one"}); // no rebuild while hidden

    view->show();
    EXPECT_EQ(rowTitles(), (QStringList{"one", "two"}));

    view->hide();
    ASSERT_TRUE(store.create(titled("three")));
    QCoreApplication::processEvents();
    view->rebuildIfPending(); // what the controller does before the reveal
    EXPECT_EQ(rowTitles(), (QStringList{"one", "three", "two"}));
}

// A change outside the rows made so far keeps them; a change to a shown row remakes the list with it. Rows made
// later, on scrolling, come from the changed list.
// A change to a task on screen shows in its row alone, which is kept as the others are and put in the list's new
// order; a deleted task's row goes; a row whose blocker changed is remade.
TEST_F(ExpandedView, AChangedTaskOnScreenChangesOnlyItsRow) {
    QList<QUuid> ids;
    for (int i = 0; i < 10; ++i) ids.append(store.create(titled(QStringLiteral("task %1").arg(i)))->id);
    TaskInput blocked = titled("blocked");
    blocked.blockedByTaskId = ids[2];
    ids.append(store.create(blocked)->id);
    view->show();
    QCoreApplication::processEvents();
    auto rowOf = [&](const QUuid& id) -> TaskOverlayRow* {
        for (TaskOverlayRow* row : rows())
            if (row->taskId() == id) return row;
        return nullptr;
    };
    // Rows as the column lays them out, against the list's order.
    auto shownOrder = [&] {
        QStringList titles;
        QLayout* column = rows().first()->parentWidget()->layout();
        for (int i = 0; i < column->count(); ++i)
            if (auto* row = dynamic_cast<TaskOverlayRow*>(column->itemAt(i)->widget())) titles.append(row->task().title);
        return titles;
    };
    auto listOrder = [&] {
        QStringList titles;
        for (const QuorlinTask& task : view->state().listTasks()) titles.append(task.title);
        return titles;
    };
    QMap<QUuid, QPointer<TaskOverlayRow>> before;
    for (const QUuid& id : ids) before.insert(id, rowOf(id));
    ASSERT_EQ(shownOrder(), listOrder());

    TaskPatch raise;
    raise.priority = TaskPriority::high;
    raise.title = QStringLiteral("raised");
    ASSERT_TRUE(store.update(ids[7], raise));
    QCoreApplication::processEvents();
    ASSERT_EQ(listOrder().first(), "raised") << "the change moves the task";
    EXPECT_EQ(shownOrder(), listOrder());
    for (const QUuid& id : ids) EXPECT_TRUE(before[id]) << "a row was remade"; // the changed one shows the change
    EXPECT_EQ(before[ids[7]]->task().title, "raised");

    ASSERT_TRUE(store.deleteTask(ids[4]));
    QCoreApplication::processEvents();
    EXPECT_FALSE(before[ids[4]]);
    EXPECT_FALSE(rowTitles().contains("task 4"));
    EXPECT_EQ(shownOrder(), listOrder());

    TaskPatch done;
    done.completed = true;
    ASSERT_TRUE(store.update(ids[2], done));
    QCoreApplication::processEvents();
    EXPECT_FALSE(before[ids[10]]) << "the blocked task's row still shows its blocker open";
    EXPECT_TRUE(before[ids[1]]);
    EXPECT_EQ(shownOrder(), listOrder());
}

TEST_F(ExpandedView, RowsStayWhenAChangeLeavesThemAsTheyAre) {
    QList<QUuid> ids;
    for (int i = 0; i < 40; ++i) ids.append(store.create(titled(QStringLiteral("task %1").arg(i, 2, 10, QChar('0'))))->id);
    view->show();
    QCoreApplication::processEvents();
    const QList<TaskOverlayRow*> before = rows();
    ASSERT_EQ(before.size(), 25); // the rows of the first screens only
    QPointer<TaskOverlayRow> first = before.first();

    TaskPatch rename;
    rename.title = QStringLiteral("renamed far below");
    ASSERT_TRUE(store.update(ids[35], rename));
    ASSERT_TRUE(store.create(titled("added at the end")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first); // kept
    EXPECT_EQ(rows(), before);

    // The rows still to be made show the change.
    QScrollArea* scroll = nullptr; // the list's: the one holding the rows
    for (QWidget* w = rows().first(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
    for (int i = 0; i < 5 && rows().size() < 41; ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(rowTitles().contains("renamed far below"));
    EXPECT_TRUE(rowTitles().contains("added at the end"));
    EXPECT_FALSE(rowTitles().contains("task 35"));

    // A row on screen whose task changed shows the change in the widgets it has.
    rename.title = QStringLiteral("renamed on screen");
    ASSERT_TRUE(store.update(ids[0], rename));
    QCoreApplication::processEvents();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->task().title, "renamed on screen");
    EXPECT_TRUE(rowTitles().contains("renamed on screen"));
    EXPECT_FALSE(rowTitles().contains("task 00"));
}

// What the list shows, row by row in the column's order: the task, the revision it shows, its texts and where it
// sits once laid out.
std::vector<std::string> shownRows(TaskOverlayView& view) {
    QCoreApplication::processEvents();
    QLayout* column = nullptr;
    for (QWidget* child : view.findChildren<QWidget*>())
        if (auto* row = dynamic_cast<TaskOverlayRow*>(child)) column = row->parentWidget()->layout();
    if (!column) return {};
    column->activate();
    std::vector<std::string> out;
    for (int i = 0; i < column->count(); ++i) {
        auto* row = dynamic_cast<TaskOverlayRow*>(column->itemAt(i)->widget());
        if (!row) continue;
        // Each part the row shows, where it sits, with its text and tooltip, in the order they read.
        std::vector<std::pair<std::pair<int, int>, QString>> parts;
        for (const QWidget* part : row->findChildren<QWidget*>()) {
            if (!part->isVisibleTo(row)) continue;
            QString text = part->toolTip();
            if (const auto* label = qobject_cast<const QLabel*>(part)) text += QLatin1Char('|') + label->text();
            if (const auto* button = qobject_cast<const QAbstractButton*>(part)) text += QLatin1Char('|') + button->text();
            if (const auto* facts = qobject_cast<const TaskMetaLine*>(part))
                for (const TaskMetaLine::Item& item : facts->items()) text += QLatin1Char('|') + item.text;
            const QRect g = part->geometry();
            parts.push_back({{g.y(), g.x()}, QStringLiteral("%1x%2 %3").arg(g.width()).arg(g.height()).arg(text)});
        }
        std::sort(parts.begin(), parts.end());
        QStringList texts;
        for (const auto& [place, text] : parts) texts.append(QStringLiteral("@%1,%2 ").arg(place.second).arg(place.first) + text);
        const QRect at = row->geometry();
        out.push_back(QStringLiteral("%1 r%2 %3 @%4,%5 %6x%7 [%8]")
                          .arg(row->task().title, QString::number(row->task().revision), row->taskId().toString())
                          .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(texts.join(QLatin1Char(';')))
                          .toStdString());
    }
    return out;
}

// A panel that follows changes one by one shows the same rows, in the same places, as a panel built afresh from
// the store after each change: inserts, edits, deletes and moves near the top and near the end of the rows made.
TEST_F(ExpandedView, RowsAfterChangesEqualAFreshBuild) {
    QList<QUuid> ids;
    for (int i = 0; i < 40; ++i) {
        TaskInput input = titled(QStringLiteral("task %1").arg(i, 2, 10, QChar('0')));
        if (i % 5 == 1) input.priority = TaskPriority::normal;
        if (i % 9 == 4) input.estimatedMinutes = 15;
        ids.append(store.create(input)->id);
    }
    TaskInput waiting = titled("waits for task 03");
    waiting.blockedByTaskId = ids[3];
    ids.append(store.create(waiting)->id);
    view->show();
    QCoreApplication::processEvents();
    auto at = [&](qsizetype position) { return view->state().listTasks().at(position).id; };
    auto patch = [&](const QUuid& id, auto change) {
        TaskPatch p;
        change(p);
        return store.update(id, p).has_value();
    };
    const struct Step {
        const char* what;
        std::function<bool()> change;
    } steps[] = {
        {"rename the first", [&] { return patch(at(0), [](TaskPatch& p) { p.title = QStringLiteral("first, renamed"); }); }},
        {"rename the fifth and flag it, which moves it", [&] {
             return patch(at(4), [](TaskPatch& p) {
                 p.title = QStringLiteral("fifth, renamed and flagged");
                 p.priority = TaskPriority::normal;
             });
         }},
        {"drop the flag of a flagged row", [&] {
             const QList<QuorlinTask> list = view->state().listTasks();
             const auto flagged = std::find_if(list.begin(), list.begin() + 10,
                                               [](const QuorlinTask& t) { return t.priority == TaskPriority::normal; });
             return flagged != list.begin() + 10 && patch(flagged->id, [](TaskPatch& p) { p.priority = TaskPriority::low; });
         }},
        {"a new estimate on a row that shows one", [&] { return patch(ids[4], [](TaskPatch& p) { p.estimatedMinutes = 90; }); }},
        {"a due date on a row without facts", [&] {
             return patch(at(2), [](TaskPatch& p) { p.dueAt = QDateTime::currentDateTime().addDays(3); });
         }},
        {"an overdue date on a row with facts", [&] {
             return patch(ids[13], [](TaskPatch& p) { p.dueAt = QDateTime::currentDateTime().addDays(-3); });
         }},
        {"raise the fifth to the top", [&] { return patch(at(4), [](TaskPatch& p) { p.priority = TaskPriority::high; }); }},
        {"lower the top one far down", [&] { return patch(at(0), [](TaskPatch& p) { p.priority = TaskPriority::low; }); }},
        {"move the second a few rows down", [&] { return patch(at(1), [](TaskPatch& p) { p.priority = TaskPriority::low; }); }},
        {"insert at the top", [&] {
             TaskInput input = titled("new on top");
             input.priority = TaskPriority::high;
             return store.create(input).has_value();
         }},
        {"insert at the end", [&] { return store.create(titled("new at the end")).has_value(); }},
        {"a longer title in the third", [&] {
             return patch(at(2), [](TaskPatch& p) { p.title = QStringLiteral("a title long enough to wrap onto a second line of its row"); });
         }},
        {"delete the second", [&] { return store.deleteTask(at(1)).has_value(); }},
        {"rename the last row made", [&] { return patch(at(24), [](TaskPatch& p) { p.title = QStringLiteral("last made, renamed"); }); }},
        {"raise the last row made", [&] { return patch(at(24), [](TaskPatch& p) { p.priority = TaskPriority::high; }); }},
        {"raise a task below the rows made", [&] { return patch(at(30), [](TaskPatch& p) { p.priority = TaskPriority::high; }); }},
        {"delete the last row made", [&] { return store.deleteTask(at(24)).has_value(); }},
        {"complete the blocker of a waiting task", [&] { return patch(ids[3], [](TaskPatch& p) { p.completed = true; }); }},
        {"two changes in one turn", [&] {
             return store.deleteTask(at(0)).has_value() && patch(at(3), [](TaskPatch& p) { p.priority = TaskPriority::high; });
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change());
        const std::vector<std::string> followed = shownRows(*view);
        TaskOverlayView fresh(store, presentation, TaskOverlayMode::expanded, [] {}, {});
        fresh.state().selectScope(TaskOverlayScope::all);
        fresh.resize(view->size());
        fresh.show();
        const std::vector<std::string> built = shownRows(fresh);
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(followed, built);
    }
}

// A row's title keeps the heights it measured for a width, until its font changes.
TEST_F(ExpandedView, AWrappedTitleMeasuresAgainAfterAFontChange) {
    ASSERT_TRUE(store.create(titled("a title long enough to wrap onto a second line in a narrow row")));
    view->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(rows().size(), 1);
    QLabel* title = nullptr;
    for (QLabel* label : rows().first()->findChildren<QLabel*>())
        if (label->wordWrap()) title = label;
    ASSERT_TRUE(title);
    const int width = 150;
    const int small = title->heightForWidth(width);
    EXPECT_EQ(title->heightForWidth(width), small);
    QFont larger = title->font();
    larger.setPixelSize(3 * QFontInfo(larger).pixelSize());
    title->setFont(larger);
    const int large = title->heightForWidth(width);
    EXPECT_GT(large, small);
    EXPECT_EQ(large, QFontMetrics(larger).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, title->text()).height());
}

} // namespace
