#include "OpenboxDesk.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11ScreenLayout.h"
#include "Platform/X11/X11WindowControl.h"
#include "Platform/X11/X11WorkspaceEvents.h"
#include "Support/ChildTestRun.h"
#include "Support/LogCapture.h"
#include "WindowManagement/SnapOverlayWindow.h"
#include "WindowManagement/WindowManagementModule.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QStringList editorArgs{QStringLiteral("--title"), QStringLiteral("Editor"), QStringLiteral("--geometry"),
                             QStringLiteral("400x300+100+100")};

// Openbox on the test's own display, the X11 backends installed, and the window management module over them.
class WindowMovesX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (ChildTestRun::role() == QStringLiteral("scaled")) {
            ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0) << "a desktop at 200 %";
        }
        ASSERT_TRUE(desk.startWindowManager());
        auto& registry = PlatformRegistry::shared();
        registry.set<WindowControl>(std::make_shared<X11WindowControl>());
        registry.set<ScreenLayout>(std::make_shared<X11ScreenLayout>());
        registry.set<WorkspaceEvents>(std::make_shared<X11WorkspaceEvents>());
        WindowManagementModule::Environment env = WindowManagementModule::Environment::standard();
        module = std::make_unique<WindowManagementModule>(env);
        module->activate();
    }
    void TearDown() override {
        module.reset();
        QTest::qWait(250); // last verification checks
        PlatformRegistry::shared().reset<WindowControl>();
        PlatformRegistry::shared().reset<ScreenLayout>();
        PlatformRegistry::shared().reset<WorkspaceEvents>();
    }

    // One 1440 × 900 screen with a 25-pixel panel on top: usable (0, 25, 1440, 875).
    void mainScreenWithPanel() {
        ASSERT_TRUE(desk.setMonitors({QStringLiteral("1440x900+0+0")}));
        ASSERT_NE(desk.openTopPanel(1440), 0u);
    }
    xcb_window_t openEditor(const QStringList& extra = {}) {
        const xcb_window_t w = desk.openWindow(editorArgs + extra);
        EXPECT_NE(w, 0u);
        EXPECT_TRUE(desk.activate(w));
        return w;
    }
    void run(const char* id) { module->handleShortcut(QString::fromLatin1(id)); }
    // The flash covers the frame in X pixels; at twice the scale its sides fall on even pixels.
    void expectFlashOver(QWidget* flash, const QRect& frame) {
        const QRect shown = desk.clientRect(xcb_window_t(flash->winId()));
        const int slack = int(flash->devicePixelRatioF()) - 1;
        EXPECT_TRUE(shown.contains(frame) && frame.adjusted(-slack, -slack, slack, slack).contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    }

    OpenboxDesk desk;
    WindowManagementConfig config;
    std::unique_ptr<WindowManagementModule> module;
    LogCapture log{QStringLiteral("com.quorlin.WindowManagement")};
};

TEST_F(WindowMovesX11, ScreenHasThePanelTakenOff) {
    mainScreenWithPanel();
    const QList<ScreenFrame> screens = PlatformRegistry::shared().get<ScreenLayout>()->screens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 1440, 875)); // bottom-up: the band is at the top
}

TEST_F(WindowMovesX11, PanelOnOneMonitorLeavesTheOtherWhole) {
    ASSERT_TRUE(desk.setMonitors({QStringLiteral("960x1080+0+0"), QStringLiteral("960x1080+960+0")}));
    ASSERT_NE(desk.openWindow({"--title", "Panel", "--geometry", "960x25+960+0", "--panel-top", "25", "--panel-span",
                               "960-1919"}),
              0u);
    const QList<ScreenFrame> screens = PlatformRegistry::shared().get<ScreenLayout>()->screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 960, 1080));
    EXPECT_EQ(screens[1].visibleFrame, QRectF(960, 0, 960, 1055));
}

// Every action lands on its target (outer frame, title bar included) and restore walks back through them all.
TEST_F(WindowMovesX11, ActionsReachTheirTargetsAndRestoreWalksBack) {
    mainScreenWithPanel();
    const xcb_window_t w = openEditor();
    const QRect start = desk.outerFrame(w);
    const OpenboxDesk::Extents e = desk.extents(w);
    ASSERT_GT(e.top, 0); // openbox draws a title bar
    struct Step {
        const char* id;
        QRectF target;
    };
    const std::vector<Step> steps{
        {"window.leftHalf", {0, 25, 720, 875}},
        {"window.rightHalf", {720, 25, 720, 875}},
        {"window.topHalf", {0, 25, 1440, 437.5}},
        {"window.bottomHalf", {0, 462.5, 1440, 437.5}},
        {"window.topLeftQuarter", {0, 25, 720, 437.5}},
        {"window.bottomRightQuarter", {720, 462.5, 720, 437.5}},
        {"window.leftThird", {0, 25, 480, 875}},
        {"window.middleThird", {480, 25, 480, 875}},
        {"window.rightThird", {960, 25, 480, 875}},
        {"window.leftTwoThirds", {0, 25, 960, 875}},
        {"window.rightTwoThirds", {480, 25, 960, 875}},
        {"window.center", {240, 25, 960, 875}},
        {"window.fullscreen", {0, 25, 1440, 875}},
    };
    QList<QRect> frames{start};
    for (const Step& step : steps) {
        run(step.id);
        EXPECT_TRUE(desk.waitForFrame(w, step.target)) << step.id << " at " << desk.outerFrame(w).x() << ","
                                                       << desk.outerFrame(w).y() << " "
                                                       << desk.outerFrame(w).width() << "x"
                                                       << desk.outerFrame(w).height();
        frames.append(desk.outerFrame(w));
        QTest::qWait(200); // the checks of the move have ended, as between two presses of a person
    }
    // The extents are honoured exactly: the client sits inside the frame by the frame's own borders.
    EXPECT_EQ(desk.clientRect(w), QRect(e.left, 25 + e.top, 1440 - e.left - e.right, 875 - e.top - e.bottom));

    const QList<QRect> held = frames; // every frame the window was moved to
    // The history keeps the last ten frames: restore walks back through them, then stops.
    frames.removeLast();
    const QList<QRect> kept = frames.mid(frames.size() - WindowHistoryManager::maxDepth);
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        run("window.restore");
        EXPECT_TRUE(desk.waitForFrame(w, kept[i], 0))
            << "restore to " << kept[i].x() << "," << kept[i].y() << " " << kept[i].width() << "x" << kept[i].height();
        QTest::qWait(200);
    }
    run("window.restore");
    QTest::qWait(200);
    EXPECT_EQ(desk.outerFrame(w), kept.first());
    QTest::qWait(200);
    // Every move converged. A check that came before a busy window manager had moved the window finds it where it
    // was (or half-way: moved, not yet resized) and writes again; a frame the window never held is a wrong
    // placement.
    const QString messages = log.messages().join('\n');
    EXPECT_FALSE(messages.contains("did not converge")) << messages.toStdString();
    EXPECT_FALSE(messages.contains("could not re-read")) << messages.toStdString();
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    const QRegularExpression mismatch(QStringLiteral("frame mismatch .* actual=\\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\)"));
    for (auto it = mismatch.globalMatch(messages); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
        const double width = m.captured(3).toDouble(), height = m.captured(4).toDouble();
        const bool heldPosition = std::any_of(held.begin(), held.end(), [&](const QRect& f) { return near(f.x(), x) && near(f.y(), y); });
        const bool heldSize = std::any_of(held.begin(), held.end(), [&](const QRect& f) {
            return near(f.width(), width) && near(f.height(), height);
        });
        EXPECT_TRUE(heldPosition && heldSize) << m.captured(0).toStdString();
    }
}

TEST_F(WindowMovesX11, LeftmostScreenFlashesAndTheWindowStays) {
    mainScreenWithPanel();
    const xcb_window_t w = openEditor();
    run("window.leftHalf");
    ASSERT_TRUE(desk.waitForFrame(w, QRectF(0, 25, 720, 875), 0));
    QTest::qWait(200);
    run("window.leftHalf");
    QPointer<QWidget> flash = SnapOverlayWindow::boundaryWindow();
    ASSERT_TRUE(flash);
    expectFlashOver(flash, QRect(0, 25, 720, 875));
    EXPECT_TRUE(QTest::qWaitFor([&] { return flash.isNull(); }, 2000));
    EXPECT_EQ(desk.outerFrame(w), QRect(0, 25, 720, 875));
    EXPECT_EQ(desk.activeWindow(), w); // the flash took no focus
}

TEST_F(WindowMovesX11, SizeIncrementsNeverConverge) {
    mainScreenWithPanel();
    openEditor({QStringLiteral("--size-increment"), QStringLiteral("37")});
    run("window.leftHalf");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log.contains("setFrame did not converge after 3 attempts for 'Editor' (pid=" +
                                  QString::number(desk.pidOf(desk.activeWindow())) + ")"); },
        2000));
    EXPECT_TRUE(log.messages().join('\n').contains("setFrame attempt 3/3 — frame mismatch for 'Editor'"));
}

TEST_F(WindowMovesX11, MaximisedWindowLeavesThatStateToMove) {
    mainScreenWithPanel();
    const xcb_window_t w = openEditor({QStringLiteral("--maximized")});
    ASSERT_TRUE(desk.wmState(w).contains(desk.atom("_NET_WM_STATE_MAXIMIZED_VERT")));
    run("window.leftHalf");
    EXPECT_TRUE(desk.waitForFrame(w, QRectF(0, 25, 720, 875), 0));
    EXPECT_FALSE(desk.wmState(w).contains(desk.atom("_NET_WM_STATE_MAXIMIZED_VERT")));
}

TEST_F(WindowMovesX11, SideBySideScreensCrossWithHalvesAndFills) {
    ASSERT_TRUE(desk.setMonitors({QStringLiteral("960x1080+0+0"), QStringLiteral("960x1080+960+0")}));
    const xcb_window_t w = desk.openWindow({"--title", "Editor", "--geometry", "400x300+1200+100"});
    ASSERT_TRUE(desk.activate(w));
    const std::vector<std::pair<const char*, QRectF>> steps{
        {"window.leftHalf", {960, 0, 480, 1080}},  // a window at y = 0 is on its screen
        {"window.leftHalf", {480, 0, 480, 1080}},  // the right half of the screen on the left
        {"window.fullscreen", {0, 0, 960, 1080}},
        {"window.rightHalf", {480, 0, 480, 1080}},
        {"window.rightHalf", {960, 0, 960, 1080}}, // it filled its screen: it fills the next one
    };
    for (const auto& [id, target] : steps) {
        run(id);
        EXPECT_TRUE(desk.waitForFrame(w, target, 0)) << id << " to " << target.x() << "," << target.y();
        QTest::qWait(200);
    }
}

// A terminal's character cells leave its frame short of every half (here by more than the frame match's own
// slack); a second press still takes it across to the next screen, both ways.
TEST_F(WindowMovesX11, AWindowWithSizeStepsCrossesScreensBothWays) {
    ASSERT_TRUE(desk.setMonitors({QStringLiteral("960x1080+0+0"), QStringLiteral("960x1080+960+0")}));
    const xcb_window_t w = desk.openWindow(
        {"--title", "Terminal", "--geometry", "400x300+1200+100", "--size-increment", "37"});
    ASSERT_TRUE(desk.activate(w));
    const std::vector<std::pair<const char*, QRectF>> steps{
        {"window.leftHalf", {960, 0, 480, 1080}},
        {"window.leftHalf", {480, 0, 480, 1080}}, // the right half of the screen on the left
        {"window.rightHalf", {960, 0, 480, 1080}}, // and back
        {"window.rightHalf", {1440, 0, 480, 1080}},
    };
    for (const auto& [id, target] : steps) {
        run(id);
        // Top-left corner exact; the size as many cells as fit (each under 37 pixels short).
        const bool landed = QTest::qWaitFor(
            [&] {
                const QRect f = desk.outerFrame(w);
                return f.topLeft() == target.topLeft().toPoint() && f.width() <= target.width() &&
                       f.width() > target.width() - 37 && f.height() <= target.height() &&
                       f.height() > target.height() - 37;
            },
            10000);
        const QRect f = desk.outerFrame(w);
        ASSERT_TRUE(landed) << id << " to " << target.x() << "," << target.y() << ": " << f.x() << "," << f.y() << " "
                            << f.width() << "x" << f.height();
        QTest::qWait(300); // the move's checks have ended
    }
    const QRect f = desk.outerFrame(w);
    EXPECT_LT(f.width(), 470) << "the frame really is short of the half by more than 10 pixels";
}

// The same moves with the toolkit drawing at twice the scale: screens, panels and frames stay in X pixels.
class WindowMovesScaledX11 : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(WindowMovesScaledX11, SnapsLandInXPixels) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    const auto [variable, value] = GetParam();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const bool xft = QString::fromLatin1(variable) == QStringLiteral("Xft.dpi");
    if (xft) {
        QProcess xrdb;
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        xrdb.write(QStringLiteral("Xft.dpi: %1\n").arg(QString::fromLatin1(value)).toUtf8());
        xrdb.closeWriteChannel();
        ASSERT_TRUE(xrdb.waitForFinished(5000) && xrdb.exitCode() == 0);
    } else {
        env.insert(QString::fromLatin1(variable), QString::fromLatin1(value));
    }
    const QStringList tests{QStringLiteral("ScreenHasThePanelTakenOff"),
                            QStringLiteral("ActionsReachTheirTargetsAndRestoreWalksBack"),
                            QStringLiteral("LeftmostScreenFlashesAndTheWindowStays"),
                            QStringLiteral("SideBySideScreensCrossWithHalvesAndFills"),
                            QStringLiteral("AWindowWithSizeStepsCrossesScreensBothWays"),
                            QStringLiteral("StackedScreensUpAndDown")};
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("WindowMovesX11.") + tests.join(QStringLiteral(":WindowMovesX11.")),
                        QStringLiteral("scaled"), env);
    const bool finished = child.waitForFinished(240'000);
    if (!finished) child.kill();
    if (xft) QProcess::execute(QStringLiteral("xrdb"), {QStringLiteral("-remove")});
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 tests.").arg(tests.size()))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TwiceTheScale, WindowMovesScaledX11,
                         ::testing::Values(std::pair{"QT_SCALE_FACTOR", "2"}, std::pair{"Xft.dpi", "192"}),
                         [](const auto& info) { return std::string(info.param.first == std::string("Xft.dpi") ? "XftDpi192" : "QtScaleFactor2"); });

TEST_F(WindowMovesX11, StackedScreensUpAndDown) {
    ASSERT_TRUE(desk.setMonitors({QStringLiteral("1920x540+0+0"), QStringLiteral("1920x540+0+540")}));
    const xcb_window_t w = desk.openWindow({"--title", "Editor", "--geometry", "400x200+100+100"});
    ASSERT_TRUE(desk.activate(w));
    const std::vector<std::pair<const char*, QRectF>> steps{
        {"window.topHalf", {0, 0, 1920, 270}},
        {"window.bottomHalf", {0, 270, 1920, 270}},
        {"window.bottomHalf", {0, 540, 1920, 270}}, // the top half of the screen below
        {"window.topHalf", {0, 270, 1920, 270}},    // and back up to the bottom half of the upper one
        {"window.topHalf", {0, 0, 1920, 270}},
    };
    for (const auto& [id, target] : steps) {
        run(id);
        EXPECT_TRUE(desk.waitForFrame(w, target, 0)) << id << " to " << target.x() << "," << target.y();
        QTest::qWait(200);
    }
    run("window.topHalf"); // nothing above
    QPointer<QWidget> flash = SnapOverlayWindow::boundaryWindow();
    ASSERT_TRUE(flash);
    expectFlashOver(flash, QRect(0, 0, 1920, 270));
}

// The user leaves the editor (on the left half) for this application's own window, then a new application starts.
// Each step waits until the application has heard of the step before, as a person's steps are that far apart: the
// window system tells that the front window changed, and the front window then, not each one that was in front.
TEST_F(WindowMovesX11, SmartOpenPlacesANewlyLaunchedWindow) {
    config.smartOpen = true;
    module->apply(config);
    mainScreenWithPanel();
    QList<qint32> activated;
    QObject listener;
    WorkspaceEvents::Handlers heard;
    heard.didActivate = [&](const RunningApplication& app) { activated << app.pid; };
    ASSERT_TRUE(PlatformRegistry::shared().get<WorkspaceEvents>()->observe(&listener, heard));
    const auto heardOf = [&](qint64 pid) {
        return QTest::qWaitFor([&] { return activated.contains(qint32(pid)); }, 10000);
    };

    const xcb_window_t editor = openEditor();
    ASSERT_TRUE(heardOf(desk.pidOf(editor))) << "the editor never came to the front";
    run("window.leftHalf");
    ASSERT_TRUE(desk.waitForFrame(editor, QRectF(0, 25, 720, 875), 0));

    QWidget own;
    own.setWindowTitle(QStringLiteral("Palette"));
    own.resize(300, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    ASSERT_TRUE(desk.activate(xcb_window_t(own.winId())));
    ASSERT_TRUE(heardOf(QCoreApplication::applicationPid())) << "our window never came to the front";

    const xcb_window_t launched = desk.openWindow({"--title", "Launched", "--geometry", "500x400+300+300"});
    ASSERT_NE(launched, 0u);
    // Openbox usually gives a new window the focus; when it holds back (a busy machine), the user clicks it.
    if (desk.activeWindow() != launched) {
        EXPECT_TRUE(desk.activate(launched));
    }
    EXPECT_TRUE(desk.waitForFrame(launched, QRectF(720, 25, 720, 875), 0))
        << desk.outerFrame(launched).x() << "," << desk.outerFrame(launched).y() << "\n"
        << log.messages().join('\n').toStdString();
}

} // namespace
