/*
 * Decides whether a window is an application's by comparing names, with the window's own
 * application id tried before its class.
 */
#include "Platform/ApplicationCatalogue.h"

bool windowBelongsTo(const ClientWindow& window, const InstalledApplication& app) {
    const QString id = app.id.endsWith(QLatin1String(".desktop")) ? app.id.chopped(8) : app.id;
    if (!window.applicationId.isEmpty() && window.applicationId.compare(id, Qt::CaseInsensitive) == 0) return true;
    for (const QString& cls : {window.wmClass, window.wmInstance}) {
        // Without this skip, an empty class part would equal an empty desktop id.
        if (cls.isEmpty()) continue;
        if (!app.startupWMClass.isEmpty() && cls.compare(app.startupWMClass, Qt::CaseInsensitive) == 0) return true;
        if (cls.compare(id, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}
