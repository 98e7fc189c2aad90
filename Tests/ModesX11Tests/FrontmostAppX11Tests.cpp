/*
 * Runs the X11 activation path against real X servers: X11WorkspaceEvents turns changes of the
 * active window into RunningApplication reports, with ids looked up through GioWorkspace and
 * executables through the process table. The fixture's tests use an Openbox desk, and two of them
 * also put a ModesModule on those events and watch a fake mouse for the profile that results. The
 * last test starts its own Xvfb without the X-Resource extension, where the window's class alone
 * has to identify the application. All of them share desktop entries written before main().
 */
#include "OpenboxDesk.h"

#include "Modes/ModesModule.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11WindowControl.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11WorkspaceEvents.h"
#include "Support/FakeMouseDevice.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Both ids have to stand above entryTree: globals in one file are initialised in order, and its
// constructor reads them.
const QString entryId = QStringLiteral("org.test.ModeWindow.desktop");
const QString otherEntryId = QStringLiteral("org.test.OtherWindow.desktop");

// Desktop entries for the test window's classes "ModeWindow" and "OtherWindow", in a private XDG tree set up
// before main(): GLib keeps the data folders it saw first.
struct EntryTree {
    // Removed when entryTree is destroyed at exit, so the entries last for the whole test run.
    QTemporaryDir dir;
    EntryTree() {
        const QString data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        // Holds for this process and for the programs it starts afterwards.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // The class fills both Name and StartupWMClass. That is why a report for a window of class
        // "ModeWindow" can carry the name "ModeWindow" even when its process is unknown.
        for (const auto& [id, wmClass] : {std::pair(entryId, "ModeWindow"), std::pair(otherEntryId, "OtherWindow")})
            writeFileBytes(data + QStringLiteral("/applications/") + id,
                           QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nStartupWMClass=%1\n")
                               .arg(QLatin1String(wmClass), QStringLiteral(QUORLIN_TEST_WINDOW))
                               .toUtf8());
    }
};
const EntryTree entryTree;

// Sets up a window manager and an observer for each test and collects the reported activations in
// `activated`. The callbacks reach the members through `this`, so observing has to stop before the
// members are destroyed.
class FrontmostAppX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        X11WorkspaceEvents::Lookups lookups;
        // Finds the application from the window, by way of its desktop entry; the lookup below
        // finds the executable from the pid. A report can therefore have one without the other.
        lookups.applicationId = [this](const ClientWindow& w) { return workspace->applicationIdOf(w); };
        lookups.executablePath = [](qint32 pid) { return ProcProcessTable().executablePath(pid); };
        events = std::make_shared<X11WorkspaceEvents>(lookups);
        // Only the activation callback is filled in; the other two stay empty.
        ASSERT_TRUE(events->observe(&context, {{}, [this](const RunningApplication& a) { activated.append(a); }, {}}));
    }
    void TearDown() override { events->stopObserving(&context); }

    // `wmClass` holds two names separated by a comma, as in "modewindow,ModeWindow"; the second is
    // the one the desktop entries give as StartupWMClass. A result of 0 means that there is no
    // window.
    xcb_window_t open(const QString& title, const QString& wmClass, const QStringList& more = {}) {
        return desk.openWindow(QStringList{QStringLiteral("--title"), title, QStringLiteral("--wm-class"), wmClass} + more);
    }
    // A modes module on the workspace events, with a mouse whose profile each mode names.
    std::unique_ptr<ModesModule> startModes(const QList<AppMode>& modes) {
        ModesModule::Environment e;
        e.workspaceEvents = events;
        // Nothing is in front when the module starts, so the first profile has to come from an
        // activation event.
        e.frontmost = [] { return FrontmostApp{}; };
        // The real pid, so that a widget shown by the test program itself counts as the module's
        // own window.
        e.ownPid = QCoreApplication::applicationPid();
        e.mouseTiming = {10, std::chrono::milliseconds(10)};
        // The finder ignores the id and hands out the one fake mouse for each request.
        auto module = std::make_unique<ModesModule>([this](const QString&) -> std::shared_ptr<MouseDevice> { return mouse; }, e);
        ModesConfig config;
        config.enabled = true;
        config.modes = modes;
        module->apply(config);
        module->activate();
        return module;
    }
    AppMode mode(const QString& name, int profile, ModeApp rule) {
        AppMode m;
        m.name = name;
        m.mouseProfile = MouseProfileRef{mouse->id(), profile};
        m.apps = {rule};
        return m;
    }
    // Makes `window` the active one as a window manager would announce it.
    void announceActive(xcb_window_t window) {
        // Writes the property on the root window of the first screen, as one 32-bit value. The
        // request only sits in xcb's buffer until the flush.
        xcb_connection_t* c = desk.connection();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                            desk.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(c);
    }
    // Waits until the newest report has this pid, so reports for other windows may come before it.
    // Gives std::nullopt after 3 s without one.
    std::optional<RunningApplication> lastActivated(qint64 pid) {
        if (!QTest::qWaitFor([&] { return !activated.isEmpty() && activated.last().pid == pid; }, 3000)) return std::nullopt;
        return activated.last();
    }

    OpenboxDesk desk;
    std::shared_ptr<X11Windows> windows = std::make_shared<X11Windows>();
    // The window list is fetched through the callback when it is needed; `windows` is declared
    // earlier and so outlives the workspace.
    std::shared_ptr<GioWorkspace> workspace =
        std::make_shared<GioWorkspace>([this] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    std::shared_ptr<X11WorkspaceEvents> events;
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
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
    // The canonical path has its symbolic links resolved, so a build folder reached through a link
    // still compares equal to the running program's path.
    EXPECT_EQ(app->executablePath, QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).canonicalFilePath());
    EXPECT_TRUE(app->isRegular);
}

TEST_F(FrontmostAppX11, AWindowWithoutAnEntryReportsNoId) {
    const xcb_window_t window = open(QStringLiteral("Unlisted"), QStringLiteral("unlisted,Unlisted"));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desk.activate(window));
    const auto app = lastActivated(desk.pidOf(window));
    ASSERT_TRUE(app);
    // No entry names this class, and the report leaves the id unset rather than making one up from
    // the class.
    EXPECT_EQ(app->bundleId, std::nullopt);
    EXPECT_TRUE(app->executablePath.has_value()); // a path rule can still match it
}

TEST_F(FrontmostAppX11, ADockAndOurOwnWindowChangeNoMode) {
    ModeApp rule;
    rule.bundleId = QStringLiteral("org.test.ModeWindow"); // stored without ".desktop", as the picker keeps it
    const auto modesModule = startModes({mode(QStringLiteral("Listed"), 2, rule)});
    ModesModule& modes = *modesModule;

    const xcb_window_t window = open(QStringLiteral("Listed"), QStringLiteral("modewindow,ModeWindow"));
    ASSERT_TRUE(desk.activate(window));
    // The selection has to arrive before the evaluations are counted, or the count could still
    // rise on account of this window.
    ASSERT_TRUE(mouse->waitForSelections(1));
    EXPECT_EQ(mouse->selections(), QList<int>{2});
    const int evaluations = modes.evaluations();

    const xcb_window_t dock = desk.openTopPanel(400);
    ASSERT_NE(dock, 0u);
    announceActive(dock);
    // The dock's activation is reported like any other, only with isRegular false. It is the modes
    // module that ignores it, as the unchanged evaluation count shows further down.
    ASSERT_TRUE(lastActivated(desk.pidOf(dock)));
    EXPECT_FALSE(activated.last().isRegular);

    QWidget own;
    own.setWindowTitle(QStringLiteral("Quorlin Settings"));
    own.resize(300, 200);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    announceActive(xcb_window_t(own.winId()));
    // Our own window is reported too, so the module has to recognise it by its pid.
    ASSERT_TRUE(lastActivated(QCoreApplication::applicationPid()));

    QTest::qWait(100);
    EXPECT_EQ(modes.evaluations(), evaluations);
    // Ends the module's observing while the fixture's events and mouse are still in place.
    modes.deactivate();
}

// Tk and Xt programs (xcalc, xmessage) set no _NET_WM_PID: the X server names the process behind the window.
TEST_F(FrontmostAppX11, AWindowThatNamesNoProcessIsKnownByItsClient) {
    const xcb_window_t window = open(QStringLiteral("Bare"), QStringLiteral("modewindow,ModeWindow"), {QStringLiteral("--no-pid")});
    ASSERT_NE(window, 0u);
    ASSERT_EQ(desk.pidOf(window), 0) << "the window names no process";
    // Taken from the X server instead of the window's property, and used below as the expected
    // value for each reading.
    const qint64 pid = desk.processOf(window);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(desk.activate(window));

    const auto app = lastActivated(pid);
    ASSERT_TRUE(app) << "the activation names the window's process";
    EXPECT_EQ(app->bundleId, entryId);
    EXPECT_EQ(app->executablePath, QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).canonicalFilePath());
    // Linux keeps at most 15 characters of a process name, so a longer file name is reported cut
    // off.
    EXPECT_EQ(app->localizedName, QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).fileName().left(15));

    X11ActiveWindowInfo info;
    const auto front = info.frontmostApplication();
    // The result is an optional within an optional, and both levels need a value before the pid
    // can be read.
    ASSERT_TRUE(front && *front);
    EXPECT_EQ((*front)->pid, pid) << "the active-window reading";
    EXPECT_EQ(info.focusedWindowTitle(pid, 1000), QStringLiteral("Bare"));

    X11WindowControl control;
    EXPECT_EQ(control.focusedApplication().value_or(0), pid) << "window control";
    // A failed reading becomes 0, which is no window, so the comparison fails instead of reading
    // an empty optional.
    EXPECT_EQ(control.focusedWindow(qint32(pid)).value_or(0), window);
    EXPECT_EQ(control.windows(qint32(pid)).value_or(QList<WindowControl::Window>{}), QList<WindowControl::Window>{window});

    // Stays 0 when the window is missing from the list, and the check below then fails.
    qint64 listedPid = 0;
    for (const ClientWindow& w : windows->clientWindows())
        if (w.window == window) listedPid = w.pid;
    EXPECT_EQ(listedPid, pid) << "the client list the running-app menu reads";
}

TEST_F(FrontmostAppX11, AWindowThatNamesNoProcessSwitchesModesLikeAnyOther) {
    ModeApp listed;
    listed.bundleId = QStringLiteral("org.test.ModeWindow");
    ModeApp byPath;
    // Both windows run the same program, so this path rule fits both of them. The window with a
    // desktop entry still has to get Listed's profile 2.
    byPath.pathContains = QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).fileName();
    const xcb_window_t named = open(QStringLiteral("Named"), QStringLiteral("modewindow,ModeWindow"));
    const xcb_window_t bare = open(QStringLiteral("Bare"), QStringLiteral("bare,Bare"), {QStringLiteral("--no-pid")});
    ASSERT_NE(named, 0u);
    ASSERT_NE(bare, 0u);
    // The window manager's own activation of the new windows is over before the modes start.
    ASSERT_TRUE(desk.activate(bare));
    ASSERT_TRUE(lastActivated(desk.processOf(bare)));
    const auto modes = startModes({mode(QStringLiteral("Listed"), 2, listed), mode(QStringLiteral("Bare"), 3, byPath)});
    // Each step expects the whole history so far: the named window gives {2}, the bare one {2, 3},
    // and going back {2, 3, 2}. A selection too many in an earlier step would therefore show up as
    // well.
    for (const auto& [window, selections] : {std::pair(named, QList<int>{2}), std::pair(bare, QList<int>{2, 3}),
                                             std::pair(named, QList<int>{2, 3, 2})}) {
        ASSERT_TRUE(desk.activate(window));
        ASSERT_TRUE(mouse->waitForSelections(int(selections.size()))) << "the mode follows window 0x" << std::hex << window;
        EXPECT_EQ(mouse->selections(), selections);
    }
    modes->deactivate();
}

namespace {

// An X server of the test's own without the X Resource extension: no process can be told for its clients.
class ServerWithoutResources {
public:
    // Xvfb picks a free display and writes its number to descriptor 3, which the shell points at
    // the file passed as "$0". Thanks to exec, Xvfb takes the shell's place, so terminate() in the
    // destructor reaches the server itself.
    ServerWithoutResources() {
        m_xvfb.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -extension X-Resource "
                                                                                 "-nolisten tcp -screen 0 800x600x24 3>\"$0\""),
                                           m_displayFile.filePath(QStringLiteral("display"))});
        // On a timeout m_c stays null and isUp() gives false, so callers have to ask isUp() before
        // anything else.
        if (!QTest::qWaitFor([&] { return !readDisplay().isEmpty(); }, 10'000)) return;
        m_display = readDisplay();
        m_c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    }
    ~ServerWithoutResources() {
        // The windows' programs and our own connection end before the server they depend on.
        for (auto& window : m_windows) window->kill(), window->waitForFinished();
        if (m_c) xcb_disconnect(m_c);
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }
    // xcb_connect() returns a connection object even when it fails, so a pointer that is set is
    // not enough.
    bool isUp() const { return m_c && !xcb_connection_has_error(m_c); }
    QString display() const { return m_display; }

    // A window that names no process; 0 when it does not appear.
    xcb_window_t openWindow(const QString& wmClass) {
        // Held by shared pointer because a QProcess cannot be copied, which the elements of a
        // QList have to allow.
        auto process = std::make_shared<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Changes DISPLAY for the child alone; the test's own environment stays as it is.
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QUORLIN_TEST_WINDOW), {QStringLiteral("--wm-class"), wmClass, QStringLiteral("--no-pid")});
        // Stored before the wait, so the destructor ends the program even if its window never
        // appears.
        m_windows.append(process);
        if (!QTest::qWaitFor([&] { return process->canReadLine(); }, 5000)) return 0;
        // The program prints its window's id on a line. Base 0 lets the prefix decide, so
        // "0x200001" is read as hexadecimal; text that is no number gives 0.
        return process->readLine().trimmed().toUInt(nullptr, 0);
    }
    // Announces `window` as the active one, as a window manager would.
    void announceActive(xcb_window_t window) {
        const char name[] = "_NET_ACTIVE_WINDOW";
        // The length leaves out the closing zero byte. The 0 before it asks the server to create
        // the atom if it does not exist yet.
        XcbPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr));
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root,
                            atom->atom, XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(m_c);
    }

private:
    // Gives an empty string while the file is missing or still empty, which lets the constructor
    // poll it. A file holding "7" and a newline gives ":7".
    QString readDisplay() const {
        QFile file(m_displayFile.filePath(QStringLiteral("display")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray number = file.readAll().trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

    // A folder that holds the file "display". Declared first, it is removed only after the process
    // object is gone.
    QTemporaryDir m_displayFile;
    QProcess m_xvfb;
    QString m_display;
    xcb_connection_t* m_c = nullptr;
    QList<std::shared_ptr<QProcess>> m_windows;
};

} // namespace

// Without a process the window's class still names its application, through its desktop entry.
TEST(FrontmostAppWithoutResourcesX11, AWindowOfAnUnknownProcessStandsForTheApplicationItsClassNames) {
    ServerWithoutResources server;
    ASSERT_TRUE(server.isUp()) << "Xvfb did not start";
    auto windows = std::make_shared<X11Windows>();
    GioWorkspace workspace([windows] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    X11WorkspaceEvents::Lookups lookups;
    lookups.applicationId = [&](const ClientWindow& w) { return workspace.applicationIdOf(w); };
    lookups.executablePath = [](qint32 pid) { return ProcProcessTable().executablePath(pid); };
    X11WorkspaceEvents events(lookups);
    QObject context;
    QList<RunningApplication> activated, deactivated;
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.display().toLatin1()); // the events connect to the server without the extension
    const auto observed = events.observe(&context, {{}, [&](const RunningApplication& a) { activated.append(a); },
                                                    [&](const RunningApplication& a) { deactivated.append(a); }});
    // Put back as soon as the events have connected, so that later connections use the test run's
    // display again.
    qputenv("DISPLAY", ownDisplay);
    ASSERT_TRUE(observed);

    // No window manager runs on this server, so opening the windows announces none of them as
    // active; the test does that itself.
    const xcb_window_t mode = server.openWindow(QStringLiteral("modewindow,ModeWindow"));
    const xcb_window_t unlisted = server.openWindow(QStringLiteral("unlisted,Unlisted"));
    const xcb_window_t other = server.openWindow(QStringLiteral("otherwindow,OtherWindow"));
    ASSERT_TRUE(mode && unlisted && other);
    // Also accepts more than n reports, so the exact number is checked separately at the end.
    const auto waitForActivations = [&](qsizetype n) { return QTest::qWaitFor([&] { return activated.size() >= n; }, 3000); };

    server.announceActive(mode);
    ASSERT_TRUE(waitForActivations(1));
    // A pid of 0 stands for an unknown process. The id and the name then come from the desktop
    // entry, and there is no executable path.
    EXPECT_EQ(activated[0].pid, 0);
    EXPECT_EQ(activated[0].bundleId, entryId);
    EXPECT_EQ(activated[0].localizedName, QStringLiteral("ModeWindow"));
    EXPECT_EQ(activated[0].executablePath, std::nullopt);
    EXPECT_TRUE(activated[0].isRegular);

    server.announceActive(unlisted); // neither a process nor an entry: the application before stays
    server.announceActive(other);
    ASSERT_TRUE(waitForActivations(2));
    EXPECT_EQ(activated[1].bundleId, otherEntryId) << "the next report is the other entry's";
    // Both applications have pid 0, yet the change from one entry to the other still ends the
    // first one.
    ASSERT_EQ(deactivated.size(), 1);
    EXPECT_EQ(deactivated[0].bundleId, entryId);

    server.announceActive(mode);
    ASSERT_TRUE(waitForActivations(3));
    EXPECT_EQ(activated[2].bundleId, entryId) << "entries tell applications of unknown processes apart";
    // Four announcements make three reports, because the unlisted window adds none.
    EXPECT_EQ(activated.size(), 3);
}
