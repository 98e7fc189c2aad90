// The built Quorlin under real window managers: its open settings window, behind another program's window that
// was activated from the panel's window buttons, comes forward with the keys by the shortcut and by a second
// start. KWin holds focus requests to the time of the user's action that asked for them.
#include "OpenboxDesk.h"
#include "Platform/X11/X11ServerClock.h"
#include "RunningQuorlin.h"
#include "SettingsShortcut.h"
#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"
#include "Support/XcbTestCalls.h"
#include "WindowManagerProcess.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace XcbTestCalls;

namespace {

// The _NET_ACTIVE_WINDOW requests every client sends, as the root's listeners get them beside the window manager
// (the toolkit sends its own to structure listeners, others to substructure ones).
class ActivationRequests {
public:
    struct Request {
        xcb_window_t window;
        quint32 source, time;
    };
    ActivationRequests() : m_c(xcb_connect(nullptr, nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_type = atom(m_c, "_NET_ACTIVE_WINDOW");
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, root, XCB_CW_EVENT_MASK, &mask);
        roundTrip(m_c);
    }
    ~ActivationRequests() { xcb_disconnect(m_c); }
    QList<Request> of(xcb_window_t window) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE && message->type == m_type)
                m_seen << Request{message->window, message->data.data32[0], message->data.data32[1]};
            std::free(event);
        }
        QList<Request> out;
        for (const Request& r : std::as_const(m_seen))
            if (r.window == window) out << r;
        return out;
    }

private:
    xcb_connection_t* m_c;
    xcb_atom_t m_type = 0;
    QList<Request> m_seen;
};

// Quorlin's settings window among the managed ones: its process's window of that title.
xcb_window_t settingsWindowOf(OpenboxDesk& desk, qint64 pid) {
    for (const quint32 w : desk.cardinals(desk.root(), desk.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1024)) {
        if (desk.pidOf(w) != pid) continue;
        xcb_connection_t* c = desk.connection();
        auto* name = xcb_get_property_reply(c, xcb_get_property(c, 0, w, desk.atom("_NET_WM_NAME"), desk.atom("UTF8_STRING"), 0, 64), nullptr);
        const bool settings = name && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                                                 xcb_get_property_value_length(name)) == "Quorlin Settings";
        std::free(name);
        if (settings) return w;
    }
    return 0;
}

class SettingsWindowFront : public testing::TestWithParam<WindowManager> {};

} // namespace

TEST_P(SettingsWindowFront, ComesForwardOverAWindowActivatedFromThePanel) {
    const WindowManager& manager = GetParam();
    ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(manager.program)).isEmpty()) << "scripts/deps installs it";
    QTemporaryDir home;
    const QProcessEnvironment env = isolatedEnvironment(home);
    WindowManagerProcess wm;
    ASSERT_TRUE(wm.start(manager, env)) << manager.name << " does not manage windows";
    OpenboxDesk desk; // its windows and questions; the window manager is the one above
    X11ServerClock clock;
    ActivationRequests requests;
    RunningQuorlin app(home, env);
    ASSERT_TRUE(app.waitForOutput("Startup complete")) << app.output.toStdString();

    pressSettingsShortcut();
    xcb_window_t settings = 0;
    ASSERT_TRUE(waitUntil([&] { return (settings = settingsWindowOf(desk, app.process.processId())) != 0; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return desk.activeWindow() == settings; }, 10000)) << "the settings window opened behind";
    // Another program over part of it.
    const xcb_window_t other = desk.openWindow({"--title", "Another program", "--geometry", "700x500+1100+500"});
    ASSERT_NE(other, 0u);
    const auto inFront = [&] {
        const QList<quint32> stacking = desk.cardinals(desk.root(), desk.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 1024);
        return desk.activeWindow() == settings && stacking.indexOf(settings) > stacking.indexOf(other) &&
               !desk.wmState(settings).contains(desk.atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
    };

    const std::pair<const char*, std::function<void()>> waysIn[] = {
        {"the shortcut", pressSettingsShortcut},
        {"a second start", [&] {
             QProcess second;
             second.setProcessEnvironment(env);
             second.setProcessChannelMode(QProcess::MergedChannels);
             second.start(quorlinExecutable(), {});
             EXPECT_TRUE(second.waitForFinished(15000));
             EXPECT_TRUE(QString::fromUtf8(second.readAll()).contains("its settings window was opened"));
         }},
    };
    for (const auto& [way, goIn] : waysIn) {
        SCOPED_TRACE(way);
        // From the panel's window buttons: a pager's request with the time of its click.
        ASSERT_TRUE(desk.activate(other, clock.now().value_or(XCB_CURRENT_TIME), 10000)) << "the other program is not active";
        const qsizetype asked = requests.of(settings).size();
        const quint32 before = clock.now().value_or(0);
        goIn();
        EXPECT_TRUE(waitUntil(inFront, 10000))
            << "active " << desk.activeWindow() << ", settings " << settings << ", demands attention "
            << desk.wmState(settings).contains(desk.atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
        // Asked for as this program's own window, with the time of the user's request: none older.
        const QList<ActivationRequests::Request> sent = requests.of(settings).mid(asked);
        ASSERT_FALSE(sent.isEmpty()) << "no activation request for the settings window";
        for (const ActivationRequests::Request& request : sent) {
            EXPECT_EQ(request.source, 1u);
            EXPECT_GE(request.time, before) << "a request older than the user's";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, SettingsWindowFront,
                         testing::Values(WindowManager{"KWin", "kwin_x11", {}},
                                         WindowManager{"xfwm4", "xfwm4", {"--compositor=off", "--sm-client-disable"}},
                                         WindowManager{"mutter", "mutter", {"--x11", "--sm-disable"}},
                                         WindowManager{"openbox", "openbox", {"--sm-disable"}}),
                         [](const testing::TestParamInfo<WindowManager>& info) { return std::string(info.param.name); });
