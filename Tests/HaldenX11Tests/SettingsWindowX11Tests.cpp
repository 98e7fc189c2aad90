// The settings window under openbox, as the tray application shows it: minimized with the title bar's button
// (an iconify request to the window manager), it comes back from every way in, in front and with the keys.
#include "AITextProcessingX11Tests/X11Desktop.h"
#include "Halden/App/SingleInstance.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "OpenboxDesk.h"
#include "SettingsShortcut.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11InputFocus.h"
#include "Platform/X11/X11Platform.h"
#include "Support/TestFolders.h"
#include "Support/XcbTestCalls.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr quint32 normalState = 1, iconicState = 3;

// What the X server says of one client window.
struct ServerView {
    bool viewable = false;
    std::optional<quint32> wmState; // WM_STATE's state, none while the window manager set none
    bool hidden = false;            // _NET_WM_STATE_HIDDEN
    bool hasKeys = false;           // the input focus is in it
};

ServerView look(OpenboxDesk& desk, xcb_window_t window) {
    xcb_connection_t* c = desk.connection();
    ServerView view;
    view.viewable = XcbTestCalls::isViewable(c, window);
    const xcb_atom_t wmState = desk.atom("WM_STATE");
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 2), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        view.wmState = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    view.hidden = desk.wmState(window).contains(desk.atom("_NET_WM_STATE_HIDDEN"));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    view.hasKeys = X11InputFocus::isIn(c, root, window).value_or(false);
    return view;
}

bool isInFrontWithTheKeys(const ServerView& v) { return v.viewable && v.wmState == normalState && !v.hidden && v.hasKeys; }

std::string describe(const ServerView& v) {
    return "viewable " + std::to_string(v.viewable) + ", WM_STATE " + (v.wmState ? std::to_string(*v.wmState) : "none") +
           ", hidden " + std::to_string(v.hidden) + ", keys " + std::to_string(v.hasKeys);
}

// What the title bar's minimize button does: an iconify request to the window manager (ICCCM WM_CHANGE_STATE).
void iconify(OpenboxDesk& desk, xcb_window_t window) {
    xcb_connection_t* c = desk.connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = desk.atom("WM_CHANGE_STATE");
    event.data.data32[0] = iconicState;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace

TEST(SettingsWindowX11, EveryWayInBringsTheMinimizedWindowBackInFrontWithTheKeys) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    OpenboxDesk desk;
    ASSERT_TRUE(desk.startWindowManager());
    installX11PlatformBackends(PlatformRegistry::shared());
    const auto platform = qScopeGuard([] { PlatformRegistry::shared().clear(); });
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // The settings panes use the application's own manager, made on this folder when they first show: its writes
    // end before the folder goes (one still under way failed, "the folder could not be synced").
    const auto sharedWrites = qScopeGuard([] { ConfigManager::shared().waitForBackgroundWrites(); });
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    // The shell's three ways in, wired as the application wires them.
    ModuleCoordinator coordinator(config, [](const QString&) -> std::shared_ptr<HaldenModule> { return nullptr; });
    coordinator.onShowSettings = [&] { menu.showSettings(); };
    coordinator.start();
    QTemporaryDir runtime;
    SingleInstance instance(runtime.filePath(QStringLiteral("quorlin.socket")));
    instance.onShowSettings = [&] { menu.showSettings(); };
    ASSERT_TRUE(instance.listen());
    MenuEntry trayEntry;
    for (const MenuEntry& e : menu.menuEntries())
        if (e.title == QLatin1String("Settings...")) trayEntry = e;
    ASSERT_TRUE(trayEntry.perform);

    // Another program in front, which gets the keys while the settings window is minimized.
    const xcb_window_t other = desk.openWindow({QStringLiteral("--title"), QStringLiteral("Another program")});
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return look(desk, other).hasKeys; }, 5000));

    menu.showSettings();
    QWidget* window = menu.settingsWindow();
    ASSERT_NE(window, nullptr);
    const xcb_window_t settings = xcb_window_t(window->winId());
    // As the server has it, as openbox names it, and as the toolkit has taken it in: exposed once it has heard of
    // the mapping, when its own requests on it (a held-back activation) have gone out.
    const auto inFront = [&] {
        return isInFrontWithTheKeys(look(desk, settings)) && desk.activeWindow() == settings &&
               window->windowHandle()->isExposed() && !window->isMinimized() && window->isActiveWindow();
    };
    ASSERT_TRUE(QTest::qWaitFor(inFront, 10000)) << describe(look(desk, settings));

    const std::pair<const char*, std::function<void()>> waysIn[] = {
        {"the shortcut", pressSettingsShortcut},
        {"the tray entry", [&] { menu.perform(trayEntry); }},
        {"a second start", [&] {
             auto second = std::async(std::launch::async, [&] {
                 return SingleInstance(instance.socketPath()).askRunningInstanceToShowSettings(5000);
             });
             while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) QTest::qWait(10);
             EXPECT_TRUE(second.get()) << "the running instance did not answer";
         }},
    };
    for (const auto& [way, goIn] : waysIn) {
        SCOPED_TRACE(way);
        iconify(desk, settings);
        // Also once the toolkit has taken it in: a way in before that would act on a window it still counts as shown.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const ServerView v = look(desk, settings);
            return !v.viewable && v.wmState == iconicState && v.hidden && window->isMinimized() &&
                   !window->windowHandle()->isExposed();
        }, 5000)) << "not minimized: " << describe(look(desk, settings));
        ASSERT_TRUE(QTest::qWaitFor([&] { return look(desk, other).hasKeys; }, 5000)) << "openbox kept the keys elsewhere";

        goIn();
        ASSERT_TRUE(QTest::qWaitFor(inFront, 5000)) << describe(look(desk, settings)) << ", active " << desk.activeWindow();
        EXPECT_EQ(menu.settingsWindow(), window) << "brought back, not made anew";
    }
    coordinator.stop();
}
