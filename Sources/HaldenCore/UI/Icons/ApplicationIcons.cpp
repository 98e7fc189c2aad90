#include "HaldenCore/UI/Icons/ApplicationIcons.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include <QFileInfo>
#include <QHash>

namespace ApplicationIcons {

QIcon fromEntryIcon(const QString& iconName) {
    if (iconName.isEmpty()) return {};
    static QHash<QString, QIcon> cache;
    if (const auto cached = cache.constFind(iconName); cached != cache.cend()) return *cached;
    QIcon icon;
    if (QFileInfo(iconName).isAbsolute()) {
        if (QFileInfo::exists(iconName)) icon = QIcon(iconName);
    } else {
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        icon = QIcon::fromTheme(iconName);
        // Without a desktop's platform theme Qt may not search the installed theme; look for its files.
        for (const QString& candidate : {iconName, iconName + QStringLiteral("-symbolic")}) {
            if (!icon.isNull()) break;
            if (const QString file = SymbolIcons::themeFile(candidate); !file.isEmpty()) icon = QIcon(file);
        }
        // Entries may name a file of the shared pixmaps folder instead of a theme icon.
        for (const char* suffix : {".png", ".svg", ".xpm"}) {
            if (!icon.isNull()) break;
            const QString file = QStringLiteral("/usr/share/pixmaps/") + iconName + QLatin1String(suffix);
            if (QFileInfo::exists(file)) icon = QIcon(file);
        }
    }
    cache.insert(iconName, icon);
    return icon;
}

} // namespace ApplicationIcons
