#include "OpenboxDesk.h"

#include "ApplicationLauncher/AppLaunchService.h"
#include "ApplicationLauncher/FinderActions.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/X11/X11WindowControl.h"
#include "Platform/X11/X11Windows.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString entryId = QStringLiteral("org.test.Window.desktop");

// A desktop entry that starts the test window (its windows carry the class "QuorlinTestWindow"), in a private
// XDG tree. Set up before main(): GLib keeps the data folders it saw first, and the application object may
// already ask for them.
struct EntryTree {
    QTemporaryDir dir;
    EntryTree() {
        const QString data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // The test window is also this desk's file manager (openbox keeps reading its own settings from the
        // system folders).
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        writeFileBytes(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\ninode/directory=org.test.Window.desktop\n");
        writeFileBytes(data + QStringLiteral("/applications/mimeinfo.cache"), "[MIME Cache]\ninode/directory=org.test.Window.desktop;\n");
        writeFileBytes(data + QStringLiteral("/applications/") + entryId,
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Window\nExec=%1 --title Launched "
                                      "--geometry 300x200+60+80\nStartupWMClass=QuorlinTestWindow\n"
                                      "MimeType=inode/directory;\n")
                           .arg(QStringLiteral(QUORLIN_TEST_WINDOW))
                           .toUtf8());
    }
};
const EntryTree entryTree;

class LaunchToggleX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        AppLaunchService::Dependencies d;
        d.workspace = [this] { return std::static_pointer_cast<Workspace>(workspace); };
        d.focusedWindowFrame = [this] { return AppLaunchService::focusedWindowFrame(*control); };
        d.mainScreenFrame = [] { return std::optional<QRect>(QRect(0, 0, 1920, 1080)); };
        d.pulse = [this](QRect frame, double) { pulses.append(frame); };
        d.defaultBrowser = [] { return std::optional<QString>(); };
        d.nowMs = [] {
            static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
            return clock.elapsed();
        };
        service = std::make_unique<AppLaunchService>(d);
    }

    void TearDown() override {
        // The launched window outlives openbox otherwise and would be "running" in the next test.
        for (quint64 w : workspace->windows(entryId))
            if (const qint64 pid = desk.pidOf(xcb_window_t(w)); pid > 0) ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->windows(entryId).isEmpty(); }, 3000));
    }

    std::optional<WorkspaceApplication> running() {
        for (const WorkspaceApplication& app : workspace->runningApplications())
            if (app.bundleId == entryId) return app;
        return std::nullopt;
    }
    bool hidden(xcb_window_t w) { return desk.wmState(w).contains(desk.atom("_NET_WM_STATE_HIDDEN")); }

    OpenboxDesk desk;
    std::shared_ptr<X11Windows> windows = std::make_shared<X11Windows>();
    std::shared_ptr<X11WindowControl> control = std::make_shared<X11WindowControl>();
    std::shared_ptr<GioWorkspace> workspace =
        std::make_shared<GioWorkspace>([this] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    std::unique_ptr<AppLaunchService> service;
    QList<QRect> pulses;
};

TEST_F(LaunchToggleX11, pressesLaunchThenPulseThenHideThenShowAgain) {
    service->launchOrFocus(entryId);
    const bool inFront = QTest::qWaitFor([&] { return running() && running()->isActive; }, 8000);
    ASSERT_TRUE(inFront) << "launched and in front; windows " << workspace->windows(entryId).size() << " running "
                         << workspace->runningApplications().size() << " clients " << windows->clientWindows().size()
                         << " focused " << windows->focusedClientWindow().value_or(0) << " active " << desk.activeWindow();
    const QList<quint64> own = workspace->windows(entryId);
    ASSERT_EQ(own.size(), 1);
    const xcb_window_t window = xcb_window_t(own.first());
    EXPECT_TRUE(pulses.isEmpty());

    service->launchOrFocus(entryId); // already in front: the highlight around its frame
    ASSERT_EQ(pulses.size(), 1);
    EXPECT_EQ(pulses.first(), desk.outerFrame(window));
    EXPECT_FALSE(hidden(window));

    service->launchOrFocus(entryId); // again within 1.5 s: hidden
    EXPECT_TRUE(QTest::qWaitFor([&] { return hidden(window); }, 3000)) << "iconified";
    EXPECT_TRUE(QTest::qWaitFor([&] { return running() && !running()->isActive; }, 3000));
    EXPECT_EQ(pulses.size(), 1);

    service->launchOrFocus(entryId); // in the background: shown and brought forward
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hidden(window) && desk.activeWindow() == window; }, 3000));
    EXPECT_EQ(workspace->windows(entryId).size(), 1) << "no second instance";
}

TEST_F(LaunchToggleX11, aPressAfterTheHideWindowPulsesAgainInsteadOfHiding) {
    service->launchOrFocus(entryId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() && running()->isActive; }, 8000));
    const xcb_window_t window = xcb_window_t(workspace->windows(entryId).first());
    service->launchOrFocus(entryId);
    QTest::qWait(1600);
    service->launchOrFocus(entryId);
    EXPECT_EQ(pulses.size(), 2);
    QTest::qWait(200);
    EXPECT_FALSE(hidden(window));
}

TEST_F(LaunchToggleX11, closeActionsAskTheWindowManagerToCloseWindows) {
    FinderActions actions({[this] { return std::static_pointer_cast<Workspace>(workspace); },
                           [this] { return std::static_pointer_cast<ApplicationWindows>(windows); },
                           [] { return FinderConfig{}; },
                           {}});
    // Windows that openbox does not focus as they appear: its focus of a new window, late on a busy machine,
    // would otherwise move the focus after the test has put it on the second one.
    QList<xcb_window_t> opened;
    for (const char* title : {"One", "Two", "Three"})
        opened.append(desk.openWindow({QStringLiteral("--title"), QString::fromLatin1(title), QStringLiteral("--no-focus")}));
    ASSERT_FALSE(opened.contains(0u));
    ASSERT_TRUE(desk.activate(opened[1]));
    auto listed = [&] { return workspace->windows(entryId); };
    ASSERT_EQ(listed().size(), 3);

    actions.closeAllExceptFocused();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QList<quint64>{opened[1]}; }, 3000)) << "the focused window stays";

    desk.openWindow({QStringLiteral("--title"), QStringLiteral("Four")});
    ASSERT_EQ(listed().size(), 2);
    actions.closeAllFinderWindows(); // the file manager here is the test window's entry
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed().isEmpty(); }, 3000));
}

} // namespace
