#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Installed applications as this desktop knows them: XDG desktop entries found by application identifier.
struct InstalledApplication {
    QString name; // the entry's Name
    QString path; // the .desktop file
};

// How the General pane asks about applications; tests pass their own answers.
struct ApplicationLookup {
    std::function<std::optional<InstalledApplication>(const QString& identifier)> find;
    std::function<std::optional<InstalledApplication>()> defaultWebBrowser;

    // Desktop entries in the XDG data folders; the default browser from xdg-settings.
    static ApplicationLookup desktop();
};

namespace DesktopApplications {

// "<identifier>.desktop" in the applications folders, then the entry names the identifier is known by here.
std::optional<InstalledApplication> find(const QString& identifier, const QStringList& alternativeEntryNames = {});
// Reads Name= of the [Desktop Entry] group; none when the file cannot be read or has no name.
std::optional<InstalledApplication> readEntry(const QString& path);

} // namespace DesktopApplications
