// libsecret and GIO first: their headers use names that Qt defines as macros.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <libsecret/secret.h>

#include "Platform/Linux/GLibTypes.h"

#include <mutex>

void prepareGLibTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Class initialisation is where GLib takes its type locks; do it for every class that the keyring search
        // and the settings reads make later.
        for (const GType type : {G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_PROXY, G_TYPE_DBUS_OBJECT_MANAGER_CLIENT,
                                 G_TYPE_SETTINGS, G_TYPE_SETTINGS_BACKEND, SECRET_TYPE_SERVICE, SECRET_TYPE_COLLECTION,
                                 SECRET_TYPE_ITEM, SECRET_TYPE_PROMPT})
            g_type_class_unref(g_type_class_ref(type));
        // Loads GIO's modules (the settings backends) once, here.
        g_object_unref(g_settings_backend_get_default());
        g_settings_schema_source_get_default();
    });
}
