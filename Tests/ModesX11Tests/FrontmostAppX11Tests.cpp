#include "OpenboxDesk.h"

#include "Modes/ModesModule.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11WorkspaceEvents.h"
#include "Support/FakeMouseDevice.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString entryId = QStringLiteral("org.test.ModeWindow.desktop");

// A desktop entry for the test window's class "ModeWindow", in a private XDG tree set up before main(): GLib
// keeps the data folders it saw first.
struct EntryTree {
    QTemporaryDir dir;
    EntryTree() {
        const QString data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        qputenv("XDG_DATA_HOME", data.toUtf8());
        writeFileBytes(data + QStringLiteral("/applications/") + entryId,
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Mode Window\nExec=%1\nStartupWMClass=ModeWindow\n")
                           .arg(QStringLiteral(QUORLIN_TEST_WINDOW))
                           .toUtf8());
    }
};
const EntryTree entryTree;

class FrontmostAppX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        X11WorkspaceEvents::Lookups lookups;
        lookups.applicationId = [this](const ClientWindow& w) { return workspace->applicationIdOf(w); };
        lookups.executablePath = [](qint32 pid) { return ProcProcessTable().executablePath(pid); };
        events = std::make_shared<X11WorkspaceEvents>(lookups);
        ASSERT_TRUE(events->observe(&context, {{}, [this](const RunningApplication& a) { activated.append(a); }, {}}));
    }
    void TearDown() override { events->stopObserving(&context); }

    xcb_window_t open(const QString& title, const QString& wmClass) {
        return desk.openWindow({QStringLiteral("--title"), title, QStringLiteral("--wm-class"), wmClass});
    }
    // Makes `window` the active one as a window manager would announce it.
    void announceActive(xcb_window_t window) {
        xcb_connection_t* c = desk.connection();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                            desk.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(c);
    }
    std::optional<RunningApplication> lastActivated(qint64 pid) {
        if (!QTest::qWaitFor([&] { return !activated.isEmpty() && activated.last().pid == pid; }, 3000)) return std::nullopt;
        return activated.last();
    }

    OpenboxDesk desk;
    std::shared_ptr<X11Windows> windows = std::make_shared<X11Windows>();
    std::shared_ptr<GioWorkspace> workspace =
        std::make_shared<GioWorkspace>([this] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    std::shared_ptr<X11WorkspaceEvents> events;
    QObject context;
    QList<RunningApplication> activated;
};

} // namespace

TEST_F(FrontmostAppX11, AWindowWithADesktopEntryReportsItsIdAndExecutable) {
    const xcb_window_t window = open(QStringLiteral("Listed"), QStringLiteral("modewindow,ModeWindow"));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desk.activate(window));
    const auto app = lastActivated(desk.pidOf(window));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, entryId);
    EXPECT_EQ(app->executablePath, QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).canonicalFilePath());
    EXPECT_TRUE(app->isRegular);
}

TEST_F(FrontmostAppX11, AWindowWithoutAnEntryReportsNoId) {
    const xcb_window_t window = open(QStringLiteral("Unlisted"), QStringLiteral("unlisted,Unlisted"));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desk.activate(window));
    const auto app = lastActivated(desk.pidOf(window));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, std::nullopt);
    EXPECT_TRUE(app->executablePath.has_value()); // a path rule can still match it
}

TEST_F(FrontmostAppX11, ADockAndOurOwnWindowChangeNoMode) {
    auto mouse = std::make_shared<FakeMouseDevice>();
    ModesModule::Environment e;
    e.workspaceEvents = events;
    e.frontmost = [] { return FrontmostApp{}; };
    e.ownPid = QCoreApplication::applicationPid();
    e.mouseTiming = {10, std::chrono::milliseconds(10)};
    ModesModule modes([mouse](const QString&) -> std::shared_ptr<MouseDevice> { return mouse; }, e);
    ModesConfig config;
    config.enabled = true;
    AppMode listed;
    listed.name = QStringLiteral("Listed");
    listed.mouseProfile = MouseProfileRef{mouse->id(), 2};
    ModeApp rule;
    rule.bundleId = QStringLiteral("org.test.ModeWindow"); // stored without ".desktop", as the picker keeps it
    listed.apps = {rule};
    config.modes = {listed};
    modes.apply(config);
    modes.activate();

    const xcb_window_t window = open(QStringLiteral("Listed"), QStringLiteral("modewindow,ModeWindow"));
    ASSERT_TRUE(desk.activate(window));
    ASSERT_TRUE(mouse->waitForSelections(1));
    EXPECT_EQ(mouse->selections(), QList<int>{2});
    const int evaluations = modes.evaluations();

    const xcb_window_t dock = desk.openTopPanel(400);
    ASSERT_NE(dock, 0u);
    announceActive(dock);
    ASSERT_TRUE(lastActivated(desk.pidOf(dock)));
    EXPECT_FALSE(activated.last().isRegular);

    QWidget own;
    own.setWindowTitle(QStringLiteral("Quorlin Settings"));
    own.resize(300, 200);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    announceActive(xcb_window_t(own.winId()));
    ASSERT_TRUE(lastActivated(QCoreApplication::applicationPid()));

    QTest::qWait(100);
    EXPECT_EQ(modes.evaluations(), evaluations);
    modes.deactivate();
}
