/*
 * Takes the shortening flow through a real X11 session: synthetic key presses trigger the module's
 * default shortcut, the URL selected in a Qt window is copied, a local server answers and the
 * short URL reaches the system clipboard. The secret store, the web server and the HUD presenter
 * are test doubles. The secret store is put in the shared registry before the module is built and
 * taken out at the end, so that it does not leak into other tests.
 */
#include "CommandPalette/Integrations/YourlsModule.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "X11Desktop.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

TEST(YourlsX11, TheShortcutShortensTheURLSelectedInAWindow) {
    auto secrets = std::make_shared<FakeSecretStore>();
    secrets->items.insert({QStringLiteral("com.quorlin.api-keys"), YourlsModule::signatureAccount}, QStringLiteral("sig"));
    PlatformRegistry::shared().set<SecretStore>(secrets);
    FakeHTTPServer server;
    server.script("POST", "/yourls-api.php", {{200, R"({"status":"success","shorturl":"https://sho.rt/x1"})"}});
    RecordingHUDPresenter hud;

    // No URL, so a copy that never happened cannot pass unnoticed: the flow would have nothing to
    // shorten.
    QGuiApplication::clipboard()->setText(QStringLiteral("something copied earlier"));
    QLineEdit window;
    window.setText(QStringLiteral("https://example.com/docs?a=1&b=2+3"));
    window.show();
    window.activateWindow();
    // Activation is asynchronous under X11, and synthetic keys go to whichever window has the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    window.selectAll();

    auto poster = std::make_shared<X11KeyPoster>();
    auto pasteboard = std::make_shared<QtPasteboard>();
    YourlsModule::Dependencies d;
    d.pasteboard = [pasteboard] { return pasteboard; };
    d.keyPoster = [poster] { return poster; };
    YourlsModule module(d);
    YourlsConfig section;
    section.baseURL = server.url().toString();
    module.apply(section);

    // The module's default shortcut, registered as the coordinator does, held through XTest as a person holds it:
    // Ctrl, Alt and U down, U up after 150 ms, then the modifiers. The hands are another thread: the copy waits
    // on the main thread for the keys to come up.
    ShortcutRegistry registry;
    // The hot key manager and the module share one key poster.
    CarbonHotkeyManager hotKeys(std::make_shared<X11GlobalHotKeys>(), poster);
    hotKeys.start([&](const QString& id) { registry.executeHandler(id); }, [&](const QString& id) { registry.executeKeyUpHandler(id); });
    registry.setCarbonHotkeyManager(&hotKeys);
    const ShortcutBinding binding = module.registerShortcuts().first();
    registry.registerBinding(binding, [&] { module.handleShortcut(binding.id); });
    QTest::qWait(200);
    ASSERT_EQ(*binding.keyCode, KeyCode::u);
    std::thread hands([] {
        using namespace std::chrono_literals;
        X11Desktop::fakeKeys({X11Desktop::controlL, X11Desktop::altL, X11Desktop::letterU}, true);
        std::this_thread::sleep_for(150ms);
        X11Desktop::fakeKeys({X11Desktop::letterU}, false);
        std::this_thread::sleep_for(30ms);
        X11Desktop::fakeKeys({X11Desktop::altL, X11Desktop::controlL}, false);
    });

    // The result is kept rather than asserted here: a failing ASSERT returns from the test, and
    // destroying a thread that has not been joined terminates the whole process.
    const bool shortened = waitUntil([&] { return hud.messages.contains("Copied https://sho.rt/x1"); }, 10000);
    hands.join();
    ASSERT_TRUE(shortened) << hud.messages.join('|').toStdString();
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().query.value("url"), "https://example.com/docs?a=1&b=2+3");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://sho.rt/x1");
    hotKeys.stop();
    PlatformRegistry::shared().reset<SecretStore>();
}

} // namespace
