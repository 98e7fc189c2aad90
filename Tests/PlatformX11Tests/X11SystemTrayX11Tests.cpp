// The trays that start after the application: an XEmbed tray taking its selection and announcing itself on the
// root window, a StatusNotifierItem watcher coming onto the session bus with or without a host.
#include "Platform/X11/X11SystemTray.h"
#include "Support/FakeStatusNotifierWatcher.h"
#include "Support/TestFolders.h"
#include "Support/XcbTestCalls.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace XcbTestCalls;

namespace {

// What a tray program does when it starts: owns _NET_SYSTEM_TRAY_S<screen> with a window of its own and tells
// every client with a MANAGER message to the root window.
class XEmbedTrayStandIn {
public:
    XEmbedTrayStandIn() : m_c(xcb_connect(nullptr, &m_screen)) {}
    ~XEmbedTrayStandIn() { xcb_disconnect(m_c); }

    void start(const QByteArray& selectionName) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom(m_c, selectionName.constData());
        xcb_set_selection_owner(m_c, window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root;
        manager.type = atom(m_c, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = window;
        xcb_send_event(m_c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        roundTrip(m_c);
    }
    QByteArray ownSelection() const { return "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screen); }

private:
    int m_screen = 0;
    xcb_connection_t* m_c;
};

// The stand-in watcher answers on this thread: the blocking question is asked from another while this one serves.
bool askedAside(X11SystemTray& tray) {
    auto answer = std::async(std::launch::async, [&] { return tray.isAvailable(); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QTest::qWait(5);
    return answer.get();
}

} // namespace

TEST(X11SystemTray, AnXEmbedTrayThatStartsLaterIsAnnouncedOthersAreNot) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    X11SystemTray tray;
    EXPECT_FALSE(tray.isAvailable()) << "a bare display has no tray";
    int announced = 0;
    const auto watch = tray.watch([&] { ++announced; });
    ASSERT_NE(watch, nullptr);

    // Another screen's tray and another kind of manager (a clipboard manager announces itself alike) are no tray
    // of this screen.
    XEmbedTrayStandIn otherScreen, clipboard;
    otherScreen.start("_NET_SYSTEM_TRAY_S7");
    clipboard.start("CLIPBOARD_MANAGER");
    QTest::qWait(300);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(tray.isAvailable());

    XEmbedTrayStandIn trayer;
    trayer.start(trayer.ownSelection());
    EXPECT_TRUE(waitUntil([&] { return announced == 1; })) << announced;
    EXPECT_TRUE(tray.isAvailable());
}

TEST(X11SystemTray, AStatusNotifierWatcherIsATrayOnceAHostHasRegistered) {
    X11SystemTray tray;
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(bus.isEmpty()) << "the X11 tests run with a session bus of their own";
    ASSERT_FALSE(askedAside(tray));
    int announced = 0;
    const auto watch = tray.watch([&] { ++announced; });

    // The panel's watcher comes first, its host a moment later: only the host makes it a tray.
    FakeStatusNotifierWatcher panel(bus);
    ASSERT_TRUE(panel.start(false));
    QTest::qWait(500);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(askedAside(tray));
    panel.registerHost();
    EXPECT_TRUE(waitUntil([&] { return announced == 1; })) << announced;
    EXPECT_TRUE(askedAside(tray));

    // A panel that starts again, its watcher with a host at once.
    panel.stop();
    QTest::qWait(200);
    EXPECT_FALSE(askedAside(tray));
    ASSERT_TRUE(panel.start(true));
    EXPECT_TRUE(waitUntil([&] { return announced == 2; })) << announced;
}
