/*
 * Lists the index's shown entries as applications and launches one by its desktop id through GIO.
 * The list comes from DesktopEntryIndex while launching asks GIO afresh, so a listed id can still
 * fail to launch.
 */
#include "Platform/Linux/GioApplicationCatalogue.h"

#include "Platform/Linux/DesktopEntryIndex.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const QString feature = QStringLiteral("Launching applications");
} // namespace

QList<InstalledApplication> GioApplicationCatalogue::applications() {
    QList<InstalledApplication> list;
    for (const DesktopEntryInfo& e : *DesktopEntryIndex::entries())
        if (e.shown)
            list.append(InstalledApplication{e.id, e.name, e.iconName, e.startupWMClass, e.categories, e.genericName, e.comment});
    return list;
}

Result<void, PlatformError> GioApplicationCatalogue::launch(const QString& id) {
    GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData());
    if (!info) return failure(PlatformError::failed(feature, QStringLiteral("no application %1").arg(id)));
    GError* error = nullptr;
    // Starts the application without files and without a launch context.
    const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    // The error does not depend on the info object, so one release here serves both outcomes.
    g_object_unref(info);
    if (launched) return {};
    // The message belongs to the error and has to be copied before that is freed.
    const QString detail = error ? QString::fromUtf8(error->message) : QString();
    if (error) g_error_free(error);
    return failure(PlatformError::failed(feature, detail));
}
