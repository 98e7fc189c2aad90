#include "OpenboxDesk.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/X11/X11Windows.h"
#include "TaskIntegration/Panel/TaskOverlayController.h"
#include "TaskIntegration/Panel/TaskOverlayRow.h"
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xtest.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// One panel on a real desk: openbox, a store and user defaults in a temporary folder, the X11 window hints.
class TaskPanelDesk : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        TaskOverlayController::Environment environment;
        environment.defaults = &defaults;
        environment.windowing = std::make_shared<X11Windows>();
        environment.beep = [this] { ++beeps; };
        controller = std::make_unique<TaskOverlayController>(store, environment);
    }

    // Pointer and keys through XTest, as a user would.
    void moveTo(QPoint p) {
        xcb_test_fake_input(desk.connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, XCB_NONE, int16_t(p.x()),
                            int16_t(p.y()), 0);
        xcb_flush(desk.connection());
        QTest::qWait(30);
    }
    void button(bool down) {
        xcb_test_fake_input(desk.connection(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(desk.connection());
        QTest::qWait(30);
    }
    void click(QPoint p) {
        moveTo(p);
        button(true);
        button(false);
    }
    void drag(QPoint from, QPoint to) {
        moveTo(from);
        button(true);
        for (int i = 1; i <= 8; ++i) moveTo(from + (to - from) * i / 8);
        button(false);
    }
    void type(const QString& text) {
        for (QChar ch : text) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
    }
    quint32 desktopOf(QWidget* panel) {
        xcb_connection_t* c = desk.connection();
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(panel->winId()), desk.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        quint32 value = 0;
        if (reply && xcb_get_property_value_length(reply) == 4) value = *static_cast<quint32*>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }
    QRect frameOf(QWidget* panel) { return desk.clientRect(xcb_window_t(panel->winId())); }
    // Placed at `x` and mapped by the window manager: a new window reads as placed a moment before it is
    // mapped, and a press in that moment (long on a busy machine) goes to the desktop below.
    bool waitShownAt(QWidget* panel, int x) {
        return QTest::qWaitFor([&] { return frameOf(panel).x() == x && desk.isViewable(xcb_window_t(panel->winId())); },
                               3000);
    }
    bool waitVisible(QWidget* panel, bool visible) {
        return QTest::qWaitFor([&] { return panel->isVisible() == visible; }, 3000);
    }

    OpenboxDesk desk;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    TaskStore store{dir.path()};
    int beeps = 0;
    std::unique_ptr<TaskOverlayController> controller;
};

TEST_F(TaskPanelDesk, tabStartsAtLeftEdgeOnEveryDesktopOutOfTheTaskbar) {
    controller->show();
    QWidget* tab = controller->collapsedPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameOf(tab) == QRect(-8, 84, 36, 48); }, 3000)) << frameOf(tab).x();
    EXPECT_FALSE(controller->expandedPanel()->isVisible());
    // Out of taskbar and pager, and on every desktop (openbox keeps "sticky" as the all-desktops number).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto state = desk.wmState(xcb_window_t(tab->winId()));
        return state.contains(desk.atom("_NET_WM_STATE_SKIP_TASKBAR")) && state.contains(desk.atom("_NET_WM_STATE_SKIP_PAGER")) &&
               desktopOf(tab) == 0xFFFFFFFFu;
    }, 3000)) << desktopOf(tab);
}

TEST_F(TaskPanelDesk, clickOnTabExpandsAndHeaderClickCollapses) {
    controller->show();
    QWidget* tab = controller->collapsedPanel();
    QWidget* panel = controller->expandedPanel();
    ASSERT_TRUE(waitShownAt(tab, -8));
    click(QPoint(10, 108));
    ASSERT_TRUE(waitVisible(panel, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isVisible() && !controller->isTransitioning(); }, 3000));
    EXPECT_TRUE(controller->isExpanded());
    // The expanded panel hangs from the tab's top, 10 points in from the edge.
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(10, 84));
    // A click on the header's title area collapses it again.
    click(panel->geometry().topLeft() + QPoint(120, 26));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() && tab->isVisible() && !controller->isTransitioning(); }, 3000));
    EXPECT_FALSE(controller->isExpanded());
}

TEST_F(TaskPanelDesk, dragToTheRightEdgeSnapsAndIsStored) {
    controller->show();
    QWidget* tab = controller->collapsedPanel();
    ASSERT_TRUE(waitShownAt(tab, -8));
    drag(QPoint(10, 108), QPoint(1700, 540));
    // The drop stores the placement. The tab docks to the nearer side already while it is dragged, so its place
    // alone does not say that the drop has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return defaults.value(TaskOverlayController::placementKey).isValid(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->geometry().x() == 1920 - 36 + 8; }, 3000)) << tab->geometry().x();
    EXPECT_FALSE(controller->isExpanded());
    const TaskOverlayPlacement stored = controller->loadPlacement();
    EXPECT_EQ(stored.edge, TaskOverlayEdge::right);
    EXPECT_NEAR(stored.fraction, 0.5, 0.03);
    EXPECT_EQ(controller->presentation().edge(), TaskOverlayEdge::right);
    // A new controller (a restart) reads the same placement.
    TaskOverlayController::Environment environment;
    environment.defaults = &defaults;
    TaskOverlayController again(store, environment);
    again.show();
    EXPECT_EQ(again.collapsedPanel()->geometry().x(), 1892);
    again.hide();
}

TEST_F(TaskPanelDesk, quickAddTypedIntoThePanelCreatesATask) {
    controller->showExpanded();
    QWidget* panel = controller->expandedPanel();
    ASSERT_TRUE(waitVisible(panel, true));
    QTest::qWait(200);
    // The add button sits 43 points from the trailing edge on the left side.
    click(panel->geometry().topLeft() + QPoint(360 - 43 - 11, 26));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->expandedView()->quickAddField() &&
                                              controller->expandedView()->quickAddField()->hasFocus(); }, 3000));
    type(QStringLiteral("Buy milk"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.tasks().size() == 1; }, 3000));
    EXPECT_EQ(store.tasks().first().title, "Buy milk");
    EXPECT_EQ(beeps, 0);
}

TEST_F(TaskPanelDesk, removingThePanelsMonitorPlacesItOnTheMainScreen) {
    const bool split = desk.setMonitors({QStringLiteral("960x1080+0+0"), QStringLiteral("960x1080+960+0")});
    ASSERT_TRUE(split);
    controller->show();
    QWidget* tab = controller->collapsedPanel();
    ASSERT_TRUE(waitShownAt(tab, -8));
    // Dropped near the right side of the second monitor: docks at its right edge.
    drag(QPoint(10, 108), QPoint(1900, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return defaults.value(TaskOverlayController::placementKey).isValid(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->geometry().x() == 1920 - 28; }, 3000)) << tab->geometry().x();
    ASSERT_EQ(QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("quorlin-1")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::screens().size() == 1; }, 5000));
    // Same edge and fraction, now on the main screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->geometry().x() == 960 - 28; }, 3000)) << tab->geometry().x();
}

} // namespace

namespace {

// The expanded panel with a few tasks in the dark and the light appearance: the background follows the
// appearance. With QUORLIN_SCREENSHOTS set to a folder, the captures are kept there for a look.
TEST_F(TaskPanelDesk, expandedPanelFollowsDarkAndLightAppearance) {
    // Rows with a high and a normal priority, an estimate and a waiting task, for the captures.
    TaskInput input;
    input.dueAt = QDateTime::currentDateTime();
    input.title = QStringLiteral("Send the invoice");
    input.priority = TaskPriority::high;
    input.estimatedMinutes = 30;
    input.notes = QStringLiteral("Ask for the **signed** copy, then `file` it.\n# stays as typed\n"
                                 "https://example.com/invoices/2026 and obsidian://open?vault=Work&file=Invoices");
    const QUuid invoice = store.create(input)->id;
    input.notes.reset();
    input.title = QStringLiteral("Review the draft");
    input.priority = TaskPriority::normal;
    input.estimatedMinutes.reset();
    ASSERT_TRUE(store.create(input));
    input.title = QStringLiteral("Call the bank");
    input.priority.reset();
    input.blockedByTaskId = invoice;
    ASSERT_TRUE(store.create(input));
    controller->showExpanded();
    QWidget* panel = controller->expandedPanel();
    ASSERT_TRUE(waitVisible(panel, true));
    const QString folder = qEnvironmentVariable("QUORLIN_SCREENSHOTS");
    QColor backgrounds[2];
    int i = 0;
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        AppearanceService::forceAppearance(panel, appearance);
        controller->expandedView()->rebuild();
        QTest::qWait(150);
        const QImage image = panel->grab().toImage();
        backgrounds[i] = image.pixelColor(image.width() / 2, image.height() - 60);
        // The tab's count stands out from the tab in both appearances.
        AppearanceService::forceAppearance(controller->collapsedPanel(), appearance);
        controller->collapsedView()->rebuild();
        const QImage tab = controller->collapsedPanel()->grab().toImage();
        int lightest = 0, darkest = 255;
        for (int y = 10; y < 24; ++y)
            for (int x = 6; x < 30; ++x) {
                lightest = std::max(lightest, tab.pixelColor(x, y).lightness());
                darkest = std::min(darkest, tab.pixelColor(x, y).lightness());
            }
        if (appearance == QNAppearance::dark) EXPECT_GT(lightest, 180);
        else EXPECT_LT(darkest, 80);
        ++i;
        if (folder.isEmpty()) continue;
        const QString suffix = appearance == QNAppearance::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        image.save(folder + "/task-panel" + suffix);
        tab.save(folder + "/task-tab" + suffix);
        TaskOverlayState& state = controller->expandedView()->state();
        state.openTask(store.tasks().first().id);
        controller->expandedView()->rebuild();
        QTest::qWait(100);
        panel->grab().save(folder + "/task-reader" + suffix);
        state.beginEditing(store.tasks().first());
        controller->expandedView()->rebuild();
        QTest::qWait(100);
        panel->grab().save(folder + "/task-editor" + suffix);
        // The lower half of the form: a time, a few lines of notes and a message.
        state.hasDueTimeDraft = true;
        state.notesDraft = QStringLiteral("Ask for the **signed** copy.\nThen file it.\nhttps://example.com/invoice\n\nFive\nSix");
        state.editError = QStringLiteral("Estimate must be a positive number of minutes.");
        controller->expandedView()->rebuild();
        QTest::qWait(100);
        for (QScrollArea* scroll : panel->findChildren<QScrollArea*>())
            if (scroll->isVisible()) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(100);
        panel->grab().save(folder + "/task-editor-lower" + suffix);
        state.editingTask = false;
        state.notesDraft.clear();
        state.navigateBack();
        state.navigateBack();
        controller->expandedView()->rebuild();
    }
    EXPECT_LT(backgrounds[0].lightness(), 80);
    EXPECT_GT(backgrounds[1].lightness(), 180);
}

} // namespace

namespace {

QAbstractButton* buttonNamed(QWidget* root, const QString& text) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

QLabel* labelNamed(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible()) return l;
    return nullptr;
}

// Open a task from its row, edit its name and save with Ctrl+S; then a deletion elsewhere closes the page.
TEST_F(TaskPanelDesk, openEditSaveAndDeletionElsewhere) {
    TaskInput input;
    input.title = QStringLiteral("Original");
    input.dueAt = QDateTime::currentDateTime();
    const QUuid id = store.create(input)->id;
    controller->showExpanded();
    QWidget* panel = controller->expandedPanel();
    ASSERT_TRUE(waitVisible(panel, true));
    QLabel* title = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (title = labelNamed(panel, QStringLiteral("Original"))) != nullptr; }, 3000));
    QTest::mouseClick(title, Qt::LeftButton);
    QAbstractButton* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = buttonNamed(panel, QStringLiteral("Edit"))) != nullptr; }, 3000));
    EXPECT_EQ(controller->expandedSize().height(), 560);
    edit->click();
    QLineEdit* name = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QLineEdit* e : panel->findChildren<QLineEdit*>())
            if (e->text() == QLatin1String("Original") && e->isVisible()) name = e;
        return name && name->hasFocus();
    }, 3000));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Renamed"));
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.task(id)->title == QLatin1String("Renamed"); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonNamed(panel, QStringLiteral("Edit")) != nullptr; }, 3000)); // the reader again

    ASSERT_TRUE(store.deleteTask(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonNamed(panel, QStringLiteral("Edit")) == nullptr &&
                                              labelNamed(panel, QStringLiteral("Nothing due today")) != nullptr; }, 3000));
}

} // namespace

namespace {

// The pointer through XTest from a thread of its own: a drag runs the panel's own event loop until the drop,
// so the test's thread cannot feed the pointer meanwhile.
class PointerScript {
public:
    // Press at `from`, move there in steps, release at `to`.
    PointerScript(QPoint from, QPoint to) {
        m_thread = std::thread([from, to] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            auto send = [c](uint8_t type, uint8_t detail, QPoint p) {
                xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, int16_t(p.x()), int16_t(p.y()), 0);
                xcb_flush(c);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            };
            send(XCB_MOTION_NOTIFY, 0, from);
            send(XCB_BUTTON_PRESS, 1, from);
            for (int i = 1; i <= 12; ++i) send(XCB_MOTION_NOTIFY, 0, from + (to - from) * i / 12);
            send(XCB_MOTION_NOTIFY, 0, to + QPoint(1, 0));
            send(XCB_MOTION_NOTIFY, 0, to);
            send(XCB_BUTTON_RELEASE, 1, to);
            xcb_disconnect(c);
        });
    }
    ~PointerScript() { m_thread.join(); }

private:
    std::thread m_thread;
};

// A point on the row's own surface (its trailing padding), away from its buttons.
QPoint grip(TaskOverlayRow* row) { return row->mapToGlobal(QPoint(row->width() - 5, row->height() / 2)); }

TaskOverlayRow* rowOf(QWidget* panel, const QUuid& id) {
    for (TaskOverlayRow* row : panel->findChildren<TaskOverlayRow*>())
        if (row->taskId() == id && row->isVisible()) return row;
    return nullptr;
}

// One row dragged onto another makes it wait on that task; dragging back the other way would be a cycle,
// which beeps and changes nothing.
TEST_F(TaskPanelDesk, rowDraggedOntoAnotherWaitsOnIt) {
    TaskInput input;
    input.title = QStringLiteral("Book the flight");
    const QUuid flight = store.create(input)->id;
    input.title = QStringLiteral("Pack the bags");
    const QUuid bags = store.create(input)->id;
    controller->showExpanded();
    QWidget* panel = controller->expandedPanel();
    ASSERT_TRUE(waitVisible(panel, true));
    controller->expandedView()->state().selectScope(TaskOverlayScope::all);
    controller->expandedView()->rebuild();
    QTest::qWait(300);
    TaskOverlayRow *bagsRow = nullptr, *flightRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bagsRow = rowOf(panel, bags)) && (flightRow = rowOf(panel, flight)); }, 3000));

    {
        PointerScript script(grip(bagsRow), grip(flightRow));
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.task(bags)->blockedByTaskId == flight; }, 5000));
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(controller->expandedView()->state().dependencyDropTargetID);

    QTest::qWait(300); // the list is rebuilt after the change: its old rows are gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bagsRow = rowOf(panel, bags)) && (flightRow = rowOf(panel, flight)); }, 3000));
    {
        PointerScript script(grip(flightRow), grip(bagsRow));
        ASSERT_TRUE(QTest::qWaitFor([&] { return beeps == 1; }, 5000));
    }
    EXPECT_FALSE(store.task(flight)->blockedByTaskId);
    EXPECT_EQ(store.task(bags)->blockedByTaskId, flight);
}

} // namespace

namespace {

// A bare X server has no compositor, so the tab cannot fade: it withdraws into the screen edge while the panel
// opens, comes back out while it closes, and ends whole.
TEST_F(TaskPanelDesk, withoutACompositorTheTabWithdrawsInsteadOfFading) {
    ASSERT_FALSE(X11Windows().hasCompositor());
    controller->show();
    QWidget* tab = controller->collapsedPanel();
    ASSERT_TRUE(waitShownAt(tab, -8));
    QList<QRect> shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (tab->isVisible()) shown << tab->mask().boundingRect();
    });
    sampler.start(5);
    // Some frame showed part of the tab, and every frame kept its docked (left) side.
    auto partly = [&] {
        return std::any_of(shown.begin(), shown.end(), [](QRect r) { return r.width() > 1 && r.width() < 36; }) &&
               std::all_of(shown.begin(), shown.end(), [](QRect r) { return r.left() == 0; });
    };

    controller->toggleExpanded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isTransitioning(); }, 3000));
    EXPECT_TRUE(partly()) << shown.size();
    EXPECT_FALSE(tab->isVisible());
    EXPECT_EQ(tab->mask().boundingRect(), QRect(0, 0, 36, 48));

    shown.clear();
    controller->toggleExpanded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isTransitioning(); }, 3000));
    EXPECT_TRUE(partly()) << shown.size();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(tab->mask().boundingRect(), QRect(0, 0, 36, 48));
}

} // namespace
