// "Add Running App" under openbox: xterm and three windows of ours (one with a desktop entry, one without, one
// that keeps out of the taskbar), this process's own window, exclusion by rules, and the empty menu.
#include "Halden/Settings/Modes/RunningAppMenu.h"
#include "OpenboxDesk.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Windows.h"
#include "Support/TestFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString entryId = QStringLiteral("org.test.Peer.desktop");

// A desktop entry for the peer whose windows carry the class "TestPeer", beside the system's entries (xterm's
// among them). Set up before main(): GLib keeps the data folders it saw first.
struct EntryTree {
    QTemporaryDir dir;
    EntryTree() {
        const QString data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        qputenv("XDG_DATA_HOME", data.toUtf8());
        writeFileBytes(data + QStringLiteral("/applications/") + entryId,
                       "[Desktop Entry]\nType=Application\nName=Test Peer\nExec=true\nStartupWMClass=TestPeer\n");
    }
};
const EntryTree entryTree;

class RunningAppMenuX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        windows = std::make_shared<X11Windows>();
        PlatformRegistry::shared().set<ApplicationWindows>(windows);
        PlatformRegistry::shared().set<Workspace>(
            std::make_shared<GioWorkspace>([w = windows] { return std::static_pointer_cast<ApplicationWindows>(w); }));
    }
    void TearDown() override {
        if (xterm.state() != QProcess::NotRunning) {
            xterm.kill();
            xterm.waitForFinished(3000);
        }
        PlatformRegistry::shared().reset<Workspace>();
        PlatformRegistry::shared().reset<ApplicationWindows>();
    }
    xcb_window_t peer(const QString& title, const QStringList& more) {
        return desk.openWindow(QStringList{QStringLiteral("--title"), title} + more);
    }
    const RunningAppMenu::Candidate* find(const RunningAppMenu& menu, const QString& name) {
        for (const RunningAppMenu::Candidate& c : menu.candidates())
            if (c.app.name == name) return &c;
        return nullptr;
    }

    OpenboxDesk desk;
    std::shared_ptr<X11Windows> windows;
    QProcess xterm;
};

} // namespace

TEST_F(RunningAppMenuX11, ListsOrdinaryApplicationsAndNamesThemAsTheDesktopDoes) {
    xterm.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("40x10+10+10")});
    ASSERT_TRUE(xterm.waitForStarted(5000));
    ASSERT_NE(peer(QStringLiteral("Entry"), {QStringLiteral("--wm-class"), QStringLiteral("testpeer,TestPeer")}), 0u);
    ASSERT_NE(peer(QStringLiteral("Stray"), {QStringLiteral("--wm-class"), QStringLiteral("stray,Stray"), QStringLiteral("--icon"),
                                             QStringLiteral("2080ff")}),
              0u);
    ASSERT_NE(peer(QStringLiteral("Helper"), {QStringLiteral("--wm-class"), QStringLiteral("helper,Helper"), QStringLiteral("--skip-taskbar")}),
              0u);
    QWidget own;
    own.setWindowTitle(QStringLiteral("This process"));
    own.resize(200, 100);
    own.show();
    const QString testWindow = QFileInfo(QStringLiteral(QUORLIN_TEST_WINDOW)).canonicalFilePath();

    QList<ModeApp> picked;
    RunningAppMenu menu({}, [&](const ModeApp& rule) { picked << rule; });
    // Everything is on screen once xterm and our own window are listed too.
    const auto listed = [&](quint64 window) {
        for (const ClientWindow& w : windows->clientWindows())
            if (w.window == window) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu.reload();
        return find(menu, QStringLiteral("XTerm")) && listed(own.winId());
    }, 8000));
    QStringList names;
    for (const RunningAppMenu::Candidate& c : menu.candidates()) names << c.app.name;

    // xterm and the entry's peer by their desktop entries; the stray peer by its executable, with its own icon.
    const RunningAppMenu::Candidate* xtermEntry = find(menu, QStringLiteral("XTerm"));
    ASSERT_NE(xtermEntry, nullptr) << qPrintable(names.join(", "));
    EXPECT_EQ(xtermEntry->app.bundleId, std::optional<QString>(QStringLiteral("debian-xterm.desktop")));
    EXPECT_EQ(xtermEntry->app.pathContains, std::nullopt);
    const RunningAppMenu::Candidate* entry = find(menu, QStringLiteral("Test Peer"));
    ASSERT_NE(entry, nullptr) << qPrintable(names.join(", "));
    EXPECT_EQ(entry->id, entryId);
    const RunningAppMenu::Candidate* stray = find(menu, QFileInfo(testWindow).fileName());
    ASSERT_NE(stray, nullptr) << qPrintable(names.join(", "));
    EXPECT_EQ(stray->app.bundleId, std::nullopt);
    EXPECT_EQ(stray->app.pathContains, std::optional<QString>(testWindow));
    EXPECT_EQ(stray->id, testWindow);
    ASSERT_FALSE(stray->icon.isNull()) << "the window's own icon stands in for an entry's";
    EXPECT_EQ(stray->icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0x20, 0x80, 0xff));
    // The skip-taskbar peer and this process are left out; the names are sorted.
    EXPECT_EQ(menu.candidates().size(), 3) << qPrintable(names.join(", "));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);

    // The menu offers them by name; picking one hands its rule back unchanged.
    const QList<QAction*> actions = menu.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    const qsizetype at = names.indexOf(QStringLiteral("Test Peer"));
    actions[at]->trigger();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0], entry->app);

    // A rule with the same id hides the application; one differing only in case does not.
    ModeApp sameCase;
    sameCase.bundleId = entryId;
    ModeApp otherCase;
    otherCase.bundleId = entryId.toLower();
    menu.setExcluding({otherCase});
    EXPECT_NE(find(menu, QStringLiteral("Test Peer")), nullptr);
    menu.setExcluding({sameCase});
    EXPECT_EQ(find(menu, QStringLiteral("Test Peer")), nullptr);

    // Every other application named by a rule: the menu says so.
    ModeApp byPath;
    byPath.pathContains = testWindow;
    ModeApp xtermRule;
    xtermRule.bundleId = QStringLiteral("debian-xterm.desktop");
    const QList<ModeApp> all{sameCase, byPath, xtermRule};
    menu.setExcluding(all);
    EXPECT_TRUE(menu.candidates().isEmpty());
    ASSERT_EQ(menu.menu()->actions().size(), 1);
    EXPECT_EQ(menu.menu()->actions()[0]->text(), "No Other Running Apps");
    EXPECT_FALSE(menu.menu()->actions()[0]->isEnabled());
}
