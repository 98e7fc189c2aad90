/*
 * Checks which desktop settings program is chosen, which of its panels are found through desktop
 * entry files, and how a panel is opened. Folders, program lookup and process start are all
 * replaced through options, so the result does not depend on the desktop of the machine running
 * the tests, and nothing is really launched.
 */
#include "Platform/Linux/XdgDesktopSettings.h"
#include "CommandPalette/Tools/SystemSettingsIndex.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Desktop entries in two temporary application folders and the programs the test says are installed.
struct Desktop {
    QTemporaryDir first, second;
    QStringList programs;
    QList<QPair<QString, QStringList>> started;

    // Both callbacks hold a pointer to this struct, so it must outlive the settings object it
    // returns.
    XdgDesktopSettings settings() {
        XdgDesktopSettings::Options o;
        o.applicationFolders = {first.path(), second.path()};
        // An empty string stands for a program that is not installed.
        o.findExecutable = [this](const QString& name) { return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString(); };
        o.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.append({program, arguments});
            return true;
        };
        return XdgDesktopSettings(o);
    }
    // Empty keywords leave the whole line out, which gives an entry that exists but names none.
    void entry(QTemporaryDir& folder, const QString& file, const QByteArray& keywords) {
        writeFileBytes(folder.filePath(file), "[Desktop Entry]\nType=Application\nName=Panel\nExec=true\nNoDisplay=true\n" +
                                                  (keywords.isEmpty() ? QByteArray() : "Keywords=" + keywords + "\n"));
    }
};

TEST(XdgDesktopSettings, FindsGnomePanelsAndTheirKeywords) {
    Desktop d;
    // Both programs are present, so the result shows that GNOME goes before KDE.
    d.programs = {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
    // This entry lies in the second folder and the next in the first, so both folders have to be
    // searched.
    d.entry(d.second, QStringLiteral("gnome-wifi-panel.desktop"), "Wi-Fi;Wireless;Hotspot;");
    d.entry(d.first, QStringLiteral("gnome-sound-panel.desktop"), "");
    d.entry(d.first, QStringLiteral("kcm_bluetooth.desktop"), "BT;");
    XdgDesktopSettings settings = d.settings();
    EXPECT_EQ(settings.application(), DesktopSettings::Application::gnome);
    EXPECT_EQ(settings.panelKeywords(QStringLiteral("wifi")), (QStringList{"Wi-Fi", "Wireless", "Hotspot"}));
    // An empty list means the panel exists without keywords. The bluetooth check below expects no
    // value at all, since the entry there belongs to KDE and GNOME is in use.
    EXPECT_EQ(settings.panelKeywords(QStringLiteral("sound")), QStringList());
    EXPECT_FALSE(settings.panelKeywords(QStringLiteral("bluetooth")));

    QStringList titles;
    for (const CommandItem& item : SystemSettingsIndex::loadItems(settings)) titles << item.title;
    // Bluetooth is missing for lack of a GNOME entry, while General is listed without one.
    EXPECT_EQ(titles, (QStringList{"Wi-Fi", "Sound", "General"}));

    ASSERT_TRUE(settings.openPanel(QStringLiteral("wifi")).has_value());
    // An empty panel name opens the program with no argument instead of an empty one.
    ASSERT_TRUE(settings.openPanel(QString()).has_value());
    EXPECT_EQ(d.started, (QList<QPair<QString, QStringList>>{{"/usr/bin/gnome-control-center", {"wifi"}},
                                                             {"/usr/bin/gnome-control-center", {}}}));
}

TEST(XdgDesktopSettings, FallsBackToKdeAndElseIsNotAvailable) {
    Desktop d;
    d.programs = {QStringLiteral("systemsettings")};
    d.entry(d.first, QStringLiteral("kcm_bluetooth.desktop"), "BT;Pairing;");
    {
        XdgDesktopSettings settings = d.settings();
        EXPECT_EQ(settings.application(), DesktopSettings::Application::kde);
        EXPECT_EQ(settings.panelKeywords(QStringLiteral("bluetooth")), (QStringList{"BT", "Pairing"}));
        ASSERT_TRUE(settings.openPanel(QStringLiteral("bluetooth")).has_value());
        // KDE expects the module's full name, so "bluetooth" is passed on as "kcm_bluetooth".
        EXPECT_EQ(d.started.last(), (QPair<QString, QStringList>{"/usr/bin/systemsettings", {"kcm_bluetooth"}}));
    }
    // The KDE entry file stays in its folder; without a program to show it, its keywords are not
    // offered either.
    d.programs.clear();
    XdgDesktopSettings settings = d.settings();
    EXPECT_EQ(settings.application(), DesktopSettings::Application::none);
    EXPECT_FALSE(settings.panelKeywords(QStringLiteral("bluetooth")));
    const auto opened = settings.openPanel(QString());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().description(), QStringLiteral("The desktop's Settings application is not available on this system."));
}

} // namespace
