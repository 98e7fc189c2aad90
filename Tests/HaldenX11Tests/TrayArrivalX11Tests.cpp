// The built Quorlin started on a display without a tray, as at a login where its autostart entry runs before
// the panel: the icon comes into the tray that starts later, and comes back when that tray starts again.
#include "RunningQuorlin.h"
#include "Support/FakeStatusNotifierWatcher.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"
#include "Support/XcbTestCalls.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

using namespace XcbTestCalls;

namespace {

// trayer (an XEmbed tray at the top edge) from `start` until `stop`, ended with the test process at the latest.
class Trayer {
public:
    void start() {
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request",
                                                   "--height", "24", "--SetDockType", "true"});
        m_process.waitForStarted();
    }
    void stop() {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    ~Trayer() { stop(); }

private:
    QProcess m_process;
};

QByteArray wmClass(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    QByteArray value;
    if (reply && reply->format == 8)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t window) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return parent;
}

// Windows that carry the XEmbed information, among `window` and everything below it.
void embeddable(xcb_connection_t* c, xcb_window_t window, xcb_atom_t xembedInfo, QList<xcb_window_t>& out) {
    auto* info = xcb_get_property_reply(c, xcb_get_property(c, 0, window, xembedInfo, XCB_ATOM_ANY, 0, 2), nullptr);
    if (info && info->type != XCB_ATOM_NONE) out << window;
    std::free(info);
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) embeddable(c, children[i], xembedInfo, out);
    std::free(tree);
}

// Whether a window of Quorlin's sits, mapped, inside one of trayer's windows: its icon, embedded.
bool iconEmbeddedInTrayer() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QList<xcb_window_t> candidates;
    embeddable(c, root, atom(c, "_XEMBED_INFO"), candidates);
    bool embedded = false;
    for (const xcb_window_t icon : candidates) {
        if (!wmClass(c, icon).contains("Quorlin") || !isViewable(c, icon)) continue;
        for (xcb_window_t w = parentOf(c, icon); w && w != root && !embedded; w = parentOf(c, w))
            embedded = wmClass(c, w).toLower().contains("trayer");
    }
    xcb_disconnect(c);
    return embedded;
}

} // namespace

TEST(QuorlinTray, TheIconComesIntoATrayerStartedAfterTheApplicationAndBackWhenItRestarts) {
    QTemporaryDir home;
    RunningQuorlin app(home);
    ASSERT_TRUE(app.waitForOutput("No system tray on this desktop; running without a tray icon")) << app.output.toStdString();
    ASSERT_TRUE(app.waitForOutput("Startup complete")) << app.output.toStdString();
    EXPECT_FALSE(iconEmbeddedInTrayer());

    Trayer trayer;
    trayer.start();
    EXPECT_TRUE(app.waitForOutput("A system tray has appeared; showing the tray icon")) << app.output.toStdString();
    EXPECT_TRUE(waitUntil(iconEmbeddedInTrayer, 20000)) << "no icon of Quorlin inside trayer";

    // The panel restarts: the icon goes in again by itself.
    trayer.stop();
    ASSERT_TRUE(waitUntil([] { return !iconEmbeddedInTrayer(); }, 10000));
    trayer.start();
    EXPECT_TRUE(waitUntil(iconEmbeddedInTrayer, 20000)) << "no icon of Quorlin inside the restarted trayer";
    EXPECT_EQ(app.count("A system tray has appeared"), 1);
}

TEST(QuorlinTray, TheIconRegistersWithAStatusNotifierWatcherThatComesLater) {
    ASSERT_TRUE(PrivateSessionBus::available());
    PrivateSessionBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    RunningQuorlin app(home, env);
    ASSERT_TRUE(app.waitForOutput("No system tray on this desktop; running without a tray icon")) << app.output.toStdString();
    ASSERT_TRUE(app.waitForOutput("Startup complete")) << app.output.toStdString();

    FakeStatusNotifierWatcher panel(address);
    ASSERT_TRUE(panel.start());
    EXPECT_TRUE(app.waitForOutput("A system tray has appeared; showing the tray icon")) << app.output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return panel.registrations.size() == 1; }, 20000)) << "no item registered";

    // The panel restarts: the item registers with the new watcher.
    panel.stop();
    QTest::qWait(300);
    ASSERT_TRUE(panel.start());
    EXPECT_TRUE(waitUntil([&] { return panel.registrations.size() == 2; }, 20000)) << panel.registrations.join(' ').toStdString();
}
