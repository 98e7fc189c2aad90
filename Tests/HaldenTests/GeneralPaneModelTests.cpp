#include "Halden/Settings/GeneralPaneModel.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace GeneralPaneModel;

namespace {
ApplicationLookup lookupOf(QMap<QString, QString> installed, std::optional<QString> defaultBrowser = std::nullopt) {
    ApplicationLookup lookup;
    lookup.find = [installed](const QString& id) -> std::optional<InstalledApplication> {
        if (!installed.contains(id)) return std::nullopt;
        return InstalledApplication{installed.value(id), "/apps/" + id + ".desktop"};
    };
    lookup.defaultWebBrowser = [defaultBrowser]() -> std::optional<InstalledApplication> {
        if (!defaultBrowser) return std::nullopt;
        return InstalledApplication{*defaultBrowser, {}};
    };
    return lookup;
}
QStringList labels(const QList<BrowserOption>& options) {
    QStringList out;
    for (const auto& o : options) out << o.displayName;
    return out;
}
} // namespace

TEST(GeneralPaneModel, BrowserMenuListsSystemDefaultThenInstalledBrowsersByName) {
    EXPECT_EQ(browserOptions(lookupOf({}), std::nullopt),
              (QList<BrowserOption>{{systemDefaultBrowserValue, "System Default"}}));

    const auto lookup = lookupOf({{"org.mozilla.firefox", "firefox"}, {"com.google.Chrome", "Google Chrome"},
                                  {"com.brave.Browser", "Brave"}},
                                 QStringLiteral("Firefox ESR"));
    EXPECT_EQ(labels(browserOptions(lookup, std::nullopt)),
              (QStringList{"System Default (Firefox ESR)", "Brave", "firefox", "Google Chrome"}));
    // A stored choice that is not in the list stays visible and selectable.
    const auto withStored = browserOptions(lookup, QStringLiteral("org.example.Browser"));
    EXPECT_EQ(withStored.last(), (BrowserOption{"org.example.Browser", "Unavailable (org.example.Browser)"}));
    EXPECT_EQ(browserOptions(lookup, QStringLiteral("com.brave.Browser")).size(), 4);
}

TEST(GeneralPaneModel, SystemDefaultSelectionIsNeverStored) {
    EXPECT_EQ(browserSelection(std::nullopt), systemDefaultBrowserValue);
    EXPECT_EQ(browserSelection(QStringLiteral("com.apple.Safari")), "com.apple.Safari");
    EXPECT_EQ(storedBrowser(systemDefaultBrowserValue), std::nullopt);
    EXPECT_EQ(storedBrowser("com.apple.Safari"), "com.apple.Safari");
}

TEST(GeneralPaneModel, AppNamesAndVersionText) {
    const auto lookup = lookupOf({{"kitty", "kitty"}});
    EXPECT_EQ(appDisplayName(lookup, ""), "Not Configured");
    EXPECT_EQ(appDisplayName(lookup, "kitty"), "kitty");
    EXPECT_EQ(appDisplayName(lookup, "gone"), "Unavailable (gone)");
    EXPECT_EQ(appVersionString("1.2", "45"), "1.2 (45)");
    EXPECT_EQ(appVersionString("", ""), "\u2014 (\u2014)");
}

TEST(GeneralPaneModel, DesktopEntriesAreFoundInTheDataFolders) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("applications"));
    writeFileBytes(dir.filePath("applications/firefox-esr.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=firefox-esr %u\n[Desktop Action new]\nName=New Window\n");
    writeFileBytes(dir.filePath("applications/org.gnome.Terminal.desktop"), "[Desktop Entry]\nName=Terminal\n");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", dir.filePath("nothing").toUtf8());
    qputenv("XDG_DATA_DIRS", dir.path().toUtf8());
    const ApplicationLookup lookup = ApplicationLookup::desktop();
    EXPECT_EQ(lookup.find("org.mozilla.firefox")->name, "Firefox ESR");
    EXPECT_EQ(lookup.find("org.gnome.Terminal")->name, "Terminal");
    EXPECT_FALSE(lookup.find("com.apple.Safari").has_value());
    EXPECT_FALSE(lookup.find("../applications/firefox-esr").has_value());
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
}
