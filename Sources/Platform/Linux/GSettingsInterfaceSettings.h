#pragma once

#include "Platform/DesktopInterfaceSettings.h"

typedef struct _GSettings GSettings;
typedef struct _GSettingsBackend GSettingsBackend;

// org.gnome.desktop.interface through GSettings (dconf on a GNOME desktop). Without the schema installed both
// settings read as none. Changes arrive through GLib's main context, which Qt's event loop runs.
class GSettingsInterfaceSettings : public DesktopInterfaceSettings {
public:
    struct Options {
        QString schemaDirectory;            // empty: the installed schemas
        GSettingsBackend* backend = nullptr; // none: the default backend
    };
    GSettingsInterfaceSettings();
    explicit GSettingsInterfaceSettings(const Options& options);
    ~GSettingsInterfaceSettings() override;
    GSettingsInterfaceSettings(const GSettingsInterfaceSettings&) = delete;
    GSettingsInterfaceSettings& operator=(const GSettingsInterfaceSettings&) = delete;

    static inline const char* schemaId = "org.gnome.desktop.interface";

    std::optional<QString> colorScheme() override;
    std::optional<QString> gtkTheme() override;
    void onChange(std::function<void()> changed) override;

private:
    std::optional<QString> string(const char* key) const;

    GSettings* m_settings = nullptr;
    bool m_hasColorScheme = false; // older GNOME has gtk-theme only
    bool m_hasGtkTheme = false;
    unsigned long m_handler = 0;
    std::function<void()> m_changed;
};
