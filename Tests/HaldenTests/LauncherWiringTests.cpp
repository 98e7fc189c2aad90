/*
 * Checks the list of bindings handed to the launcher: the launcher section's own, or the defaults
 * when it has none, followed by the file manager section's folder shortcuts.
 */
#include "Halden/Coordinator/LauncherWiring.h"

#include <gtest/gtest.h>

TEST(LauncherWiring, sectionBindingsOrDefaultsThenExpandedFolderShortcuts) {
    HaldenConfig config;
    config.applicationLauncher.bindings.clear();
    config.finder.folderShortcuts = {AppLauncherBinding::make(QStringLiteral("dl"), 2, std::nullopt, {},
                                                              QStringLiteral("Downloads"), QStringLiteral("~/Downloads"),
                                                              QStringLiteral("https://x.org"), QByteArray("logo"),
                                                              QStringLiteral("dl"))};
    // The home folder is passed in, so "~/Downloads" becomes "/home/ann/Downloads" whichever
    // account runs the test.
    QList<AppBinding> list = LauncherWiring::bindings(config, QStringLiteral("/home/ann"));
    ASSERT_EQ(list.size(), AppBinding::defaults().size() + 1);
    EXPECT_EQ(list.first().bundleId, QStringLiteral("desktop-role.web-browser"));
    const AppBinding& folder = list.last();
    EXPECT_EQ(folder.folderPath, QStringLiteral("/home/ann/Downloads"));
    // The shortcut was made with a website, a logo and an alias beside its folder; none of the
    // three is carried over.
    EXPECT_EQ(folder.websiteURL, std::nullopt);
    EXPECT_EQ(folder.logoData, std::nullopt);
    EXPECT_EQ(folder.alias, std::nullopt);

    // The launcher section's own folder entries are left to the file manager section.
    config.applicationLauncher.bindings = {
        AppLauncherBinding::make(QStringLiteral("ed"), 14, std::nullopt, QStringLiteral("ed.desktop"), QStringLiteral("Ed")),
        AppLauncherBinding::make(QStringLiteral("f"), 3, std::nullopt, {}, QStringLiteral("F"), QStringLiteral("/srv"))};
    // Two launcher entries and one shortcut give two bindings, not three: "f" has a folder and is
    // left out.
    list = LauncherWiring::bindings(config, QStringLiteral("/home/ann"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].shortcutId(), QStringLiteral("appLauncher.ed"));
    EXPECT_EQ(list[1].folderPath, QStringLiteral("/home/ann/Downloads"));
}
