/*
 * Builds one flat binding list from two configuration sections. Launcher entries come first and
 * leave folder bindings out, so folders enter solely through the file manager's shortcuts, whose
 * paths are resolved against the home directory passed in.
 */
#include "Halden/Coordinator/LauncherWiring.h"

namespace {
QString tildeExpanded(const QString& path, const QString& home) {
    if (path == QLatin1String("~")) return home;
    // mid(1) drops the tilde but keeps the slash: with home "/home/u", "~/Docs" becomes
    // "/home/u/Docs", while "~bob/x" passes unchanged.
    if (path.startsWith(QLatin1String("~/"))) return home + path.mid(1);
    return path;
}
} // namespace

QList<AppBinding> LauncherWiring::bindings(const HaldenConfig& config, const QString& homePath) {
    QList<AppBinding> list;
    if (config.applicationLauncher.bindings.isEmpty()) {
        for (const AppBinding& b : AppBinding::defaults())
            if (!b.folderPath) list.append(b);
    } else {
        for (const AppLauncherBinding& b : config.applicationLauncher.bindings)
            if (!b.folderPath) list.append(AppBinding::from(b));
    }
    for (const AppLauncherBinding& b : config.finder.folderShortcuts) {
        AppBinding folder = AppBinding::from(b);
        folder.folderPath = tildeExpanded(b.folderPath.value_or(QString()), homePath);
        folder.websiteURL.reset();
        folder.logoData.reset();
        folder.alias.reset();
        list.append(folder);
    }
    return list;
}
