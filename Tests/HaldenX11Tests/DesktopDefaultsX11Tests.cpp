// A first start under openbox with its own key bindings: every default shortcut is free, and the palette opens
// from the keyboard. Under IceWM, which keeps the palette's shortcut, the start says so.
#include "AITextProcessingX11Tests/X11Desktop.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "Platform/GlobalHotKeys.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"
#include "RunningQuorlin.h"
#include "Support/OpenboxSession.h"
#include "WindowManagerProcess.h"
#include "X11ClientWindows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr unsigned long spaceKeysym = 0x20;

// Ctrl+Alt+Space as a person presses it: modifiers, the key, a moment held, then all released.
void pressPaletteShortcut() {
    auto person = std::async(std::launch::async, [] {
        X11Desktop::fakeKeys({X11Desktop::controlL, X11Desktop::altL}, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        X11Desktop::fakeKeys({spaceKeysym}, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        X11Desktop::fakeKeys({spaceKeysym}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        X11Desktop::fakeKeys({X11Desktop::altL, X11Desktop::controlL}, false);
    });
    while (person.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) QTest::qWait(10);
}

// The largest window the application shows; the palette is the only one it opens on a key press.
int largestWindowWidth(long pid) {
    int widest = 0;
    for (const X11ClientWindows::Window& w : X11ClientWindows::viewableWindowsOf(pid))
        if (w.width > 100 && w.height > 100) widest = std::max(widest, w.width);
    return widest;
}

} // namespace

TEST(DesktopDefaultsX11, FirstStartUnderOpenboxRegistersEveryDefaultAndThePaletteOpensFromTheKeyboard) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.remove("XDG_CURRENT_DESKTOP");
    env.insert("QT_LOGGING_RULES", "com.quorlin.HotkeyEngine.CarbonHotkeyManager.debug=true");

    // openbox with the key bindings it ships (no rc.xml of the private home).
    OpenboxSession wm;
    ASSERT_TRUE(wm.start(env));

    // It keeps Alt+Space, the palette's old default, for its window menu.
    installX11PlatformBackends(PlatformRegistry::shared());
    const auto hotKeys = PlatformRegistry::shared().get<GlobalHotKeys>();
    ASSERT_NE(hotKeys, nullptr);
    QTest::qWait(300);
    const auto altSpace = hotKeys->registerHotKey(1, KeyCode::space, ModifierSet::leftOption.rawValue);
    ASSERT_FALSE(altSpace.has_value());
    EXPECT_EQ(altSpace.error().status, HotKeyRefusal::badAccessStatus);
    PlatformRegistry::shared().clear();

    RunningQuorlin app(home, env);
    ASSERT_TRUE(app.waitForOutput("Startup complete", 30000)) << app.output.toStdString();
    const QRegularExpressionMatch registered =
        QRegularExpression(QStringLiteral("ModuleCoordinator started — (\\d+) total shortcuts registered")).match(app.output);
    ASSERT_TRUE(registered.hasMatch()) << app.output.toStdString();
    EXPECT_GT(registered.captured(1).toInt(), 50);
    QTest::qWait(500);
    EXPECT_FALSE(app.output.contains("RegisterEventHotKey failed")) << app.output.toStdString();
    const long pid = app.process.processId();
    ASSERT_EQ(largestWindowWidth(pid), 0) << "a window is open before the press";

    pressPaletteShortcut();
    EXPECT_TRUE(app.waitForOutput("Carbon hot key fired: 'palette.toggle'", 5000)) << app.output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return largestWindowWidth(pid) > 0; }, 5000)) << "the palette did not open";

    // The same combination closes it again (the open palette reads it itself: hot keys rest while it shows).
    QTest::qWait(300);
    pressPaletteShortcut();
    EXPECT_TRUE(waitUntil([&] { return largestWindowWidth(pid) == 0; }, 5000)) << "the palette stayed open";

    wm.stop();
}

// IceWM keeps Ctrl+Alt+Space for its taskbar's address bar and Ctrl+Alt+Shift+1…9 for sending windows to a
// workspace: started after it, in a session that names no desktop, Quorlin says which ones IceWM holds and where to
// choose others.
TEST(DesktopDefaultsX11, FirstStartUnderIceWMSaysWhichShortcutsItKeeps) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("icewm")).isEmpty()) << "scripts/deps installs it";
    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.remove("XDG_CURRENT_DESKTOP");
    WindowManagerProcess wm;
    ASSERT_TRUE(wm.start({"IceWM", "icewm", {}}, env));

    // It holds the palette's combination before Quorlin asks for it.
    installX11PlatformBackends(PlatformRegistry::shared());
    const auto hotKeys = PlatformRegistry::shared().get<GlobalHotKeys>();
    ASSERT_NE(hotKeys, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        const auto taken = hotKeys->registerHotKey(1, KeyCode::space, ModifierSet::control.rawValue | ModifierSet::option.rawValue);
        if (taken) hotKeys->unregisterHotKey(1);
        return !taken && taken.error().status == HotKeyRefusal::badAccessStatus;
    }, 10000));
    PlatformRegistry::shared().clear();

    RunningQuorlin app(home, env);
    ASSERT_TRUE(app.waitForOutput("Startup complete", 30000)) << app.output.toStdString();
    EXPECT_TRUE(app.output.contains("Toggle Command Palette shortcut Ctrl+Alt+Space won't work: IceWM uses it for the "
                                    "taskbar's address bar; choose another in Settings > General."))
        << app.output.toStdString();
    EXPECT_TRUE(app.output.contains("Paste Last 3 Entries (Oldest First) shortcut Ctrl+Alt+Shift+3 won't work: IceWM uses "
                                    "it for moving windows to another workspace; choose another in Settings > Shortcuts."))
        << app.output.toStdString();
    EXPECT_FALSE(app.output.contains("another application or the window manager holds it")) << app.output.toStdString();
}
