#include "Platform/Linux/GioApplicationCatalogue.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const QString feature = QStringLiteral("Launching applications");

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
} // namespace

QList<InstalledApplication> GioApplicationCatalogue::applications() {
    QList<InstalledApplication> list;
    GList* all = g_app_info_get_all();
    for (GList* it = all; it; it = it->next) {
        GAppInfo* info = G_APP_INFO(it->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info)) continue;
        GDesktopAppInfo* desktop = G_DESKTOP_APP_INFO(info);
        InstalledApplication app;
        app.id = text(g_app_info_get_id(info));
        app.name = text(g_app_info_get_name(info));
        gchar* icon = g_desktop_app_info_get_string(desktop, "Icon");
        app.iconName = text(icon);
        g_free(icon);
        app.startupWMClass = text(g_desktop_app_info_get_startup_wm_class(desktop));
        if (!app.id.isEmpty()) list.append(app);
    }
    g_list_free_full(all, g_object_unref);
    return list;
}

Result<void, PlatformError> GioApplicationCatalogue::launch(const QString& id) {
    GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData());
    if (!info) return failure(PlatformError::failed(feature, QStringLiteral("no application %1").arg(id)));
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    g_object_unref(info);
    if (launched) return {};
    const QString detail = error ? QString::fromUtf8(error->message) : QString();
    if (error) g_error_free(error);
    return failure(PlatformError::failed(feature, detail));
}
