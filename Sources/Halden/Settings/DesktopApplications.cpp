/*
 * Finds installed applications by reading .desktop files. An identifier is turned into file names,
 * each is located in the standard applications folders, and the first entry that yields a name
 * wins. ApplicationLookup::desktop() wraps this in two callables, and the browser query feeds its
 * answer through the same search.
 */
#include "Halden/Settings/DesktopApplications.h"

#include "Halden/Settings/GeneralPaneModel.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopApplications {

// Only the main group counts, so a Name= under another group, such as an action, is ignored.
// Translated keys like "Name[de]=" do not match the prefix either.
std::optional<InstalledApplication> readEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool inEntry = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Name="))) return InstalledApplication{line.mid(5).trimmed(), path};
    }
    return std::nullopt;
}

std::optional<InstalledApplication> find(const QString& identifier, const QStringList& alternativeEntryNames) {
    // The identifier becomes a file name, so one with a slash, which would act as a path, is
    // rejected.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/'))) return std::nullopt;
    for (const QString& name : QStringList{identifier + QStringLiteral(".desktop")} + alternativeEntryNames) {
        const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
        if (path.isEmpty()) continue;
        // An entry that cannot be read or has no name does not end the search; the next name is
        // tried.
        if (auto app = readEntry(path)) return app;
    }
    return std::nullopt;
}

} // namespace DesktopApplications

ApplicationLookup ApplicationLookup::desktop() {
    ApplicationLookup lookup;
    lookup.find = [](const QString& identifier) {
        return DesktopApplications::find(identifier, GeneralPaneModel::linuxEntryNames(identifier));
    };
    lookup.defaultWebBrowser = []() -> std::optional<InstalledApplication> {
        QProcess query;
        query.start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
        // This blocks the calling thread for up to two seconds. A program that fails to start also
        // lands here and counts as no browser.
        if (!query.waitForFinished(2000)) {
            query.kill();
            return std::nullopt;
        }
        const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        if (query.exitCode() != 0 || !entry.endsWith(QLatin1String(".desktop"))) return std::nullopt;
        // find() appends the suffix itself, so its 8 characters come off first: "web.desktop" is
        // passed as "web".
        return DesktopApplications::find(entry.chopped(8));
    };
    return lookup;
}
