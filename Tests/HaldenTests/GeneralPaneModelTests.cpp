/*
 * Checks the values shown by a general settings pane: the browser menu, the names of chosen
 * applications and the version text. Most tests call the model's free functions with an
 * ApplicationLookup built from a plain map, so no desktop is needed. The last two build the lookup
 * with ApplicationLookup::desktop() instead, once over a GioWorkspace reading real entry files and
 * once with no workspace registered. In each case data runs from a lookup's two callbacks, find
 * and defaultWebBrowser, into the menu options or display names.
 */
#include "Halden/Settings/GeneralPaneModel.h"

#include "Platform/Linux/GioWorkspace.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace GeneralPaneModel;

namespace {
// Both callbacks capture copies, so the lookup stays valid after the arguments are gone. The
// default browser is independent of the installed map: a test can name one that no id leads to, or
// leave it out to get nullopt.
ApplicationLookup lookupOf(QMap<QString, QString> installed, std::optional<QString> defaultBrowser = std::nullopt) {
    ApplicationLookup lookup;
    lookup.find = [installed](const QString& id) -> std::optional<InstalledApplication> {
        if (!installed.contains(id)) return std::nullopt;
        return InstalledApplication{id + ".desktop", installed.value(id), {}, {}};
    };
    lookup.defaultWebBrowser = [defaultBrowser]() -> std::optional<InstalledApplication> {
        if (!defaultBrowser) return std::nullopt;
        return InstalledApplication{"default.desktop", *defaultBrowser, {}, {}};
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

    // The workspace resolves "com.apple.Safari" to the desktop's browser: the system default entry stands for it.
    const auto lookup = lookupOf({{"org.mozilla.firefox", "firefox"}, {"com.google.Chrome", "Google Chrome"},
                                  {"com.brave.Browser", "Brave"}, {"com.apple.Safari", "Firefox ESR"}},
                                 QStringLiteral("Firefox ESR"));
    // The order ignores case: by character code "firefox" would come after "Google Chrome". The
    // Safari id is found by the lookup, yet gets no row of its own.
    EXPECT_EQ(labels(browserOptions(lookup, std::nullopt)),
              (QStringList{"System Default (Firefox ESR)", "Brave", "firefox", "Google Chrome"}));
    // A stored choice that is not in the list stays visible and selectable.
    const auto withStored = browserOptions(lookup, QStringLiteral("org.example.Browser"));
    EXPECT_EQ(withStored.last(), (BrowserOption{"org.example.Browser", "Unavailable (org.example.Browser)"}));
    // One default entry plus three browsers: a stored choice that is already listed adds no
    // further row.
    EXPECT_EQ(browserOptions(lookup, QStringLiteral("com.brave.Browser")).size(), 4);
}

TEST(GeneralPaneModel, SystemDefaultSelectionIsNeverStored) {
    // An absent setting and the system default value stand for each other in both directions, so
    // choosing the default clears the setting. Any other id passes through unchanged.
    EXPECT_EQ(browserSelection(std::nullopt), systemDefaultBrowserValue);
    EXPECT_EQ(browserSelection(QStringLiteral("com.apple.Safari")), "com.apple.Safari");
    EXPECT_EQ(storedBrowser(systemDefaultBrowserValue), std::nullopt);
    EXPECT_EQ(storedBrowser("com.apple.Safari"), "com.apple.Safari");
}

TEST(GeneralPaneModel, AppNamesAndVersionText) {
    const auto lookup = lookupOf({{"kitty", "kitty"}});
    // An empty id means nothing was chosen, which is told apart from an id that is set but cannot
    // be found.
    EXPECT_EQ(appDisplayName(lookup, ""), "Not Configured");
    EXPECT_EQ(appDisplayName(lookup, "kitty"), "kitty");
    EXPECT_EQ(appDisplayName(lookup, "gone"), "Unavailable (gone)");
    EXPECT_EQ(appVersionString("1.2", "45"), "1.2 (45)");
    EXPECT_EQ(appVersionString("1.0.0", "a1b2c3d-dirty"), "1.0.0 (a1b2c3d-dirty)");
    // Without a build number the brackets are left out, not filled with a dash.
    EXPECT_EQ(appVersionString("1.0.0", std::nullopt), "1.0.0");
    EXPECT_EQ(appVersionString("1.0.0", ""), "1.0.0");
    EXPECT_EQ(appVersionString("", std::nullopt), "\u2014");
}

// GLib reads the XDG folders once per process: the entries are made here, and read in a child process started
// with them in its environment (its configuration folder is the test process's own).
TEST(GeneralPaneModel, DesktopEntriesAreFoundThroughTheLaunchersWorkspace) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("applications"));
    writeFileBytes(dir.filePath("applications/firefox-esr.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=true %u\n"
                   "MimeType=x-scheme-handler/https;\n[Desktop Action new]\nName=New Window\n");
    writeFileBytes(dir.filePath("applications/org.gnome.Terminal.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Terminal\nExec=true\n");
    QProcessEnvironment env;
    // This folder is not created, so entries and defaults of the user running the tests cannot mix
    // with the ones written above.
    env.insert("XDG_DATA_HOME", dir.filePath("nothing"));
    env.insert("XDG_DATA_DIRS", dir.path());
    env.insert("XDG_CONFIG_DIRS", dir.filePath("nothing"));
    // Where this returns false the test ends; everything below runs only in the process that has
    // the prepared environment. The default browser is written after this check because
    // XDG_CONFIG_HOME differs between the two processes.
    if (!ChildTestRun::runsInOwnProcess(env)) return;
    writeFileBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
                   "[Default Applications]\nx-scheme-handler/https=firefox-esr.desktop\n");

    const ApplicationLookup lookup = ApplicationLookup::desktop(std::make_shared<GioWorkspace>(nullptr));
    // No entry file carries this id; the one present is firefox-esr.desktop.
    EXPECT_EQ(lookup.find("org.mozilla.firefox")->name, "Firefox ESR") << "a known browser by its entry here";
    EXPECT_EQ(lookup.find("org.gnome.Terminal")->id, "org.gnome.Terminal.desktop") << "as the picker stores it";
    EXPECT_EQ(lookup.find("org.gnome.Terminal.desktop")->name, "Terminal");
    // Joined to the applications folder as a path, this would reach the existing
    // firefox-esr.desktop, so the check shows that an id is not followed as a path.
    EXPECT_FALSE(lookup.find("../applications/firefox-esr").has_value());
    EXPECT_FALSE(lookup.find("org.example.Missing").has_value());
    ASSERT_TRUE(lookup.defaultWebBrowser().has_value());
    EXPECT_EQ(lookup.defaultWebBrowser()->name, "Firefox ESR");
    // The default browser is listed twice, as the default and under its own name, so it can also
    // be fixed as the choice. Terminal is found by id but is no browser entry.
    EXPECT_EQ(labels(browserOptions(lookup, std::nullopt)), (QStringList{"System Default (Firefox ESR)", "Firefox ESR"}));
}

TEST(GeneralPaneModel, WithoutAWorkspaceNothingIsFound) {
    // desktop() is called without a workspace below, so the registry must hold none. The callbacks
    // must still be callable and answer nullopt.
    PlatformRegistry::shared().reset<Workspace>();
    const ApplicationLookup lookup = ApplicationLookup::desktop();
    EXPECT_FALSE(lookup.find("org.gnome.Terminal").has_value());
    EXPECT_FALSE(lookup.defaultWebBrowser().has_value());
    EXPECT_EQ(appDisplayName(lookup, "org.gnome.Terminal"), "Unavailable (org.gnome.Terminal)");
}
