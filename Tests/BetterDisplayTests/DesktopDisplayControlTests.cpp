// The palette's Dark Mode toggle through this desktop's display control and the real GSettings, kept in a key
// file of the test's own.
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "Platform/Linux/LinuxSystemSwitches.h"
#include "Platform/Linux/SystemDisplayUtility.h"

#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Needs the desktop's colour-scheme key to be installed and is skipped where it can't be read. The
// temporary folder and everything written to it disappear when the test ends.
TEST(DesktopDisplayControl, ToggleDarkModeWritesTheDesktopsColourScheme) {
    QTemporaryDir config;
    // Both variables are set before the switches are created, because GSettings picks its backend
    // on first use and then keeps it. Otherwise the test would write to the user's real settings.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto switches = std::make_shared<LinuxSystemSwitches>();
    if (!switches->read(SystemSwitch::darkMode)) GTEST_SKIP() << "the colour-scheme key is not installed";

    // Only the system switches are supplied; the lambda holds a share of them, so they live as
    // long as the utility can ask for them.
    auto utility = std::make_shared<SystemDisplayUtility>(SystemDisplayUtility::Backends{
        nullptr, nullptr, {}, [switches] { return std::static_pointer_cast<SystemSwitches>(switches); }});
    BetterDisplayClient client{{utility}};
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    BetterDisplayModule module{{&client, {}, &display}};
    ASSERT_EQ(client.detectBinary(), SystemDisplayUtility::place);

    module.handleShortcut("betterDisplay.toggleDarkMode");
    ASSERT_TRUE(waitUntil([&] { return !hud.messages.isEmpty(); }));
    EXPECT_EQ(hud.messages.last(), "Dark Mode on");
    EXPECT_TRUE(readFileBytes(config.filePath("glib-2.0/settings/keyfile")).contains("color-scheme='prefer-dark'"));

    module.handleShortcut("betterDisplay.toggleDarkMode");
    ASSERT_TRUE(waitUntil([&] { return hud.messages.size() == 2; }));
    EXPECT_EQ(hud.messages.last(), "Dark Mode off");
    // Turning Dark Mode off writes 'default', not a light preference.
    EXPECT_TRUE(readFileBytes(config.filePath("glib-2.0/settings/keyfile")).contains("color-scheme='default'"));
}
