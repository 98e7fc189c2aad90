/*
 * Checks which parts of live windows count as private for feedback. The first test builds a widget
 * tree by hand and compares it with rectangles written out in window coordinates; the second takes
 * real panels and views and expects them to have marked themselves. Privacy::isPrivate answers for
 * one view and takes its ancestors into account, whether or not it is visible, while
 * Privacy::rects lists only what shows on screen. A hidden view can therefore be private and still
 * have no rectangle. Rectangles are compared only once the windows are shown and their layout is
 * at rest.
 */
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include "AITextProcessing/UI/AIErrorPanelWindow.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"
#include "AITextProcessing/UI/ProcessingHUDWindow.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "CommandPalette/PaletteAIChatView.h"
#include "CommandPalette/PaletteViewModel.h"
#include "Halden/Settings/TasksPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "Support/AITestSupport.h"
#include "Support/FakePasteboard.h"
#include "TaskIntegration/Panel/TaskOverlayController.h"
#include "TaskIntegration/TaskStore.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The settings' disclosure state goes to the shared user defaults, whose folder Qt fixes at their first use: a
// private one for this program from its start, never the user's own.
const bool isolated = (isolateUserDefaults(), true);

// The parent owns the new widget. Children made before the window is first shown appear with it;
// one added later would need its own show().
QWidget* child(QWidget* parent, QRect geometry, bool marked = false) {
    auto* w = new QWidget(parent);
    w->setGeometry(geometry);
    if (marked) feedbackPrivate(w, true);
    return w;
}

bool showAndWait(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Counts presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // The base handler is left out on purpose: it would ignore the press and let it go on to the
    // parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

TEST(FeedbackPrivacyX11, RectanglesOfALiveWidgetTree) {
    QWidget window;
    window.resize(500, 400);
    QWidget* outer = child(&window, {10, 10, 200, 100}, true);
    QWidget* inner = child(outer, {20, 20, 50, 30}, true);
    QWidget* overflowing = child(&window, {10, 150, 100, 50}, true);
    // Not marked itself, but it reaches from 0 to 120 in a parent 100 wide, so the parent's
    // private area becomes 120 wide. At y 10 to 30 it leaves the height at 50.
    QWidget* sticksOut = child(overflowing, {0, 10, 120, 20});
    // If hidden children counted, this one would widen the area to 300.
    QWidget* hiddenWide = child(overflowing, {0, 0, 300, 10});
    QWidget* hiddenPrivate = child(&window, {250, 150, 40, 40}, true);
    QWidget* faded = child(&window, {250, 200, 40, 40}, true);
    QWidget* barelyThere = child(&window, {300, 200, 40, 40}, true);
    auto* password = new QLineEdit(&window);
    password->setGeometry(300, 10, 150, 30);
    password->setEchoMode(QLineEdit::Password);
    auto* silent = new QLineEdit(&window);
    silent->setGeometry(300, 50, 150, 30);
    silent->setEchoMode(QLineEdit::NoEcho);
    auto* plainField = new QLineEdit(&window);
    plainField->setGeometry(300, 90, 150, 30);
    auto* canvas = new PressCounter(&window);
    canvas->setGeometry(300, 300, 150, 80);
    auto* marker = new PrivateMarkerView(canvas);
    // Relative to the canvas: (300, 300) plus (5, 5) gives the (305, 305) expected in the window.
    marker->setGeometry(5, 5, 40, 20);
    QWidget* plain = child(&window, {10, 300, 50, 50});
    // The two opacities lie on either side of the limit below which a view counts as not visible.
    for (const auto& [w, opacity] : std::initializer_list<std::pair<QWidget*, double>>{{faded, 0.01}, {barelyThere, 0.02}}) {
        auto* effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(opacity);
        w->setGraphicsEffect(effect);
    }
    ASSERT_TRUE(showAndWait(window));
    // Hidden after the window is up, so the result has to follow the present state of the widgets.
    hiddenWide->hide();
    hiddenPrivate->hide();

    // Comparing lists includes their order: the rectangles are expected in the order in which the
    // widgets were added to the window.
    const QList<QRect> expected{
        {10, 10, 200, 100},   // outer only: the private view inside it adds nothing
        {10, 150, 120, 50},   // grown by the child reaching 20 px past its right edge, not by the hidden one
        {300, 200, 40, 40},   // alpha 0.02 still counts; 0.01 and hidden do not
        {300, 10, 150, 30},   // password field
        {300, 50, 150, 30},   // no-echo field
        {305, 305, 40, 20},   // marker over a painted part of a plain widget
    };
    EXPECT_EQ(Privacy::rects(&window), expected);
    EXPECT_EQ(feedbackPrivateAreas(&window), expected);

    struct Case {
        const char* name;
        QWidget* view;
        bool isPrivate;
    };
    // The hidden child is private here although it adds nothing to the rectangles above. The
    // marker makes only itself private, not the canvas it lies on.
    const Case cases[] = {
        {"nested private view", inner, true},
        {"child of a private view", sticksOut, true},
        {"hidden child of a private view", hiddenWide, true},
        {"password field", password, true},
        {"plain field", plainField, false},
        {"marker view", marker, true},
        {"the widget under a marker", canvas, false},
        {"plain view", plain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Privacy::isPrivate(c.view), c.isPrivate);
    }
    // Covers whatever widgets Qt puts inside the line edit; with none, the loop checks nothing.
    for (QWidget* w : password->findChildren<QWidget*>()) EXPECT_TRUE(Privacy::isPrivate(w)) << "inside a secure field";

    // The point lies inside the marker, which spans 305 to 345 across and 305 to 325 down. The
    // click goes to the window, so Qt itself finds the widget under it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(310, 310));
    EXPECT_EQ(canvas->presses, 1) << "the marker lets clicks through to the widget it marks";
    QAccessibleInterface* markerInterface = QAccessible::queryAccessibleInterface(marker);
    ASSERT_TRUE(markerInterface);
    EXPECT_TRUE(markerInterface->state().invisible);
    EXPECT_EQ(markerInterface->role(), QAccessible::NoRole);

    setFeedbackPrivate(&window, true);
    EXPECT_TRUE(Privacy::isPrivate(plain)) << "a plain view in a private window";
    // The window's own mark replaces the separate rectangles with a single one over everything.
    EXPECT_EQ(feedbackPrivateAreas(&window), QList<QRect>{window.rect()});
    setFeedbackPrivate(&window, false);
    QWidget loose;
    EXPECT_FALSE(Privacy::isPrivate(&loose)) << "a view that belongs to no private window";
}

TEST(FeedbackPrivacyX11, QuorlinPanelsAndViewsThatMarkThemselves) {
    HaldenHUD hud;
    HaldenHUDWindow hudWindow(hud.hudState());
    hud.setPresenter(&hudWindow);
    hud.showSuccess(QStringLiteral("Copied"));
    ProcessingHUD processing;
    ProcessingHUDWindow processingWindow(processing.state());
    processing.setPresenter(&processingWindow);
    processing.show(QStringLiteral("Working"));
    AIInputPanelWindow input(420);
    input.show();
    AIErrorPanelWindow error;
    error.show();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    (void)isolated;
    // Set before the task store and the controller are created, so that anything they look up
    // there is found in the temporary folder.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("xdg-data")).toUtf8());
    TaskStore store(folder.filePath(QStringLiteral("tasks")));
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    TaskOverlayController::Environment environment;
    environment.defaults = &defaults;
    // An empty function keeps the test silent.
    environment.beep = [] {};
    TaskOverlayController tasks(store, environment);
    tasks.show();

    // The tasks' panel is asked for through its controller and comes as a pointer, hence the null
    // check in the loop.
    for (QWidget* panel : {static_cast<QWidget*>(&hudWindow), static_cast<QWidget*>(&processingWindow),
                           static_cast<QWidget*>(&input), static_cast<QWidget*>(&error), tasks.collapsedPanel()}) {
        ASSERT_TRUE(panel);
        SCOPED_TRACE(panel->metaObject()->className());
        EXPECT_TRUE(panel->isVisible());
        // One rectangle over the whole panel: private views inside it add none of their own.
        EXPECT_EQ(feedbackPrivateAreas(panel), QList<QRect>{panel->rect()});
        const QList<QWidget*> inside = panel->findChildren<QWidget*>();
        for (QWidget* w : inside) EXPECT_TRUE(Privacy::isPrivate(w)) << w->metaObject()->className();
    }

    // Views inside ordinary windows: the palette's answer view, a secret field, the task token.
    ConfigManager config(folder.filePath(QStringLiteral("config")));
    PaletteViewModel model;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* chat = new PaletteAIChatView(model);
    auto* secret = new QNSettingsSecureField(QStringLiteral("lock"), std::nullopt, QStringLiteral("Token"), QString(),
                                             QStringLiteral("s3cret"), true);
    auto* pane = new TasksPane(config, nullptr, std::make_shared<FakePasteboard>());
    layout->addWidget(chat);
    layout->addWidget(secret);
    layout->addWidget(pane);
    window.resize(640, 900);
    ASSERT_TRUE(showAndWait(window));

    // The Advanced section remembers whether it was open: closed at the start, whatever ran before in this program.
    auto* advanced = pane->findChild<QNSettingsAdvanced*>();
    ASSERT_TRUE(advanced);
    // The flag alone is not enough, since it may change before the animation ends. At rest the
    // content's visibility matches it, no graphics effect is left, and when open the height limit
    // is back at QWIDGETSIZE_MAX, Qt's value for no limit.
    const auto atRest = [&](bool open) {
        return QTest::qWaitFor([&] {
            QWidget* content = advanced->contentArea();
            return advanced->isExpanded() == open && content->isVisible() == open && !content->graphicsEffect() &&
                   (!open || content->maximumHeight() == QWIDGETSIZE_MAX);
        }, 10000);
    };
    if (advanced->isExpanded()) advanced->toggle();
    ASSERT_TRUE(atRest(false));
    QList<QWidget*> token;
    // The token's views are found by their mark, so the test does not depend on how the pane
    // builds them. An empty list would let the loops below pass without checking anything.
    for (QWidget* w : pane->findChildren<QWidget*>())
        if (isViewFeedbackPrivate(w)) token.append(w);
    ASSERT_FALSE(token.isEmpty()) << "the pane marks its token";
    // Worked out anew at each call, because opening the section changes the layout and with it the
    // positions.
    auto rectOf = [&](QWidget* w) { return Privacy::subtreeRect(w, &window); };
    for (QWidget* w : token) {
        EXPECT_TRUE(Privacy::isPrivate(w));
        EXPECT_FALSE(Privacy::rects(&window).contains(rectOf(w))) << "inside the closed Advanced section: not on screen";
    }
    advanced->toggle();
    ASSERT_TRUE(atRest(true)); // the disclosure's animation has ended
    // Carries out pending layout requests now, so that the list taken next and the later calls of
    // rectOf see the same positions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QRect> rects = Privacy::rects(&window);
    EXPECT_TRUE(rects.contains(rectOf(chat)));
    // The input field inside the row is what has to be covered, so its rectangle is looked up and
    // not the row's.
    EXPECT_TRUE(rects.contains(rectOf(secret->field())));
    for (QWidget* w : token) EXPECT_TRUE(rects.contains(rectOf(w)));
    for (QWidget* w : chat->findChildren<QWidget*>()) EXPECT_TRUE(Privacy::isPrivate(w));
    EXPECT_FALSE(Privacy::isPrivate(pane)) << "the pane itself is not private";
}
