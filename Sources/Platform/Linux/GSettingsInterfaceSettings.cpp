/*
 * Reads two desktop settings and relays their changes. GLib aborts the program on an unknown
 * schema or key, so the constructor looks the schema up first and notes which keys it has, and the
 * getters check those notes before they read. One signal handler serves the object's lifetime and
 * calls whatever callback is stored at that moment.
 */
#include "Platform/Linux/GSettingsInterfaceSettings.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <QFile>

GSettingsInterfaceSettings::GSettingsInterfaceSettings() : GSettingsInterfaceSettings(Options{}) {}

GSettingsInterfaceSettings::GSettingsInterfaceSettings(const Options& options) {
    GSettingsSchemaSource* source = nullptr;
    if (options.schemaDirectory.isEmpty()) {
        source = g_settings_schema_source_get_default();
        // The default source is borrowed. Taking a reference lets both branches share the one
        // unref after the lookup.
        if (source) g_settings_schema_source_ref(source);
    } else {
        source = g_settings_schema_source_new_from_directory(QFile::encodeName(options.schemaDirectory).constData(),
                                                             nullptr, FALSE, nullptr);
    }
    if (!source) return;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    g_settings_schema_source_unref(source);
    if (!schema) return;
    m_hasColorScheme = g_settings_schema_has_key(schema, "color-scheme");
    m_hasGtkTheme = g_settings_schema_has_key(schema, "gtk-theme");
    // The settings object keeps its own reference to the schema, so ours can go right after.
    m_settings = g_settings_new_full(schema, options.backend, nullptr);
    g_settings_schema_unref(schema);
}

GSettingsInterfaceSettings::~GSettingsInterfaceSettings() {
    if (!m_settings) return;
    // The handler carries a bare pointer to this object and must go even if something else still
    // holds the settings.
    if (m_handler) g_signal_handler_disconnect(m_settings, m_handler);
    g_object_unref(m_settings);
}

// Callers must have checked m_settings and the key's flag.
std::optional<QString> GSettingsInterfaceSettings::string(const char* key) const {
    gchar* value = g_settings_get_string(m_settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

std::optional<QString> GSettingsInterfaceSettings::colorScheme() {
    if (!m_settings || !m_hasColorScheme) return std::nullopt;
    return string("color-scheme");
}

std::optional<QString> GSettingsInterfaceSettings::gtkTheme() {
    if (!m_settings || !m_hasGtkTheme) return std::nullopt;
    return string("gtk-theme");
}

void GSettingsInterfaceSettings::onChange(std::function<void()> changed) {
    m_changed = std::move(changed);
    // A second call just replaces the callback; connecting again would report each change twice.
    if (!m_settings || m_handler) return;
    auto relay = +[](GSettings*, const gchar* key, gpointer self) {
        const QByteArray name(key);
        auto* settings = static_cast<GSettingsInterfaceSettings*>(self);
        if ((name == "color-scheme" || name == "gtk-theme") && settings->m_changed) settings->m_changed();
    };
    m_handler = g_signal_connect(m_settings, "changed", G_CALLBACK(relay), this);
}
