#pragma once

#include "Platform/OutputVolume.h"
#include "Platform/SystemSwitches.h"

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

typedef struct _GSettingsBackend GSettingsBackend;

// The system switches on a Linux desktop:
// Wi-Fi: NetworkManager's WirelessEnabled (system bus). Bluetooth: BlueZ's first adapter's Powered (system bus).
// Dark mode: GSettings org.gnome.desktop.interface color-scheme ("prefer-dark" on, "default" off).
// Night light: GNOME's org.gnome.settings-daemon.plugins.color night-light-enabled.
// Mute: the default output's mute. Keep awake: an org.freedesktop.ScreenSaver inhibition held by our connection
// (session bus). Hidden files: show-hidden of the GTK 4 and GTK 3 file choosers. Dock hiding: none.
// Every D-Bus call ends within the time-out. One caller at a time (the toggle queue).
class LinuxSystemSwitches : public SystemSwitches {
public:
    struct Options {
        QString systemBusAddress;  // empty: the system bus
        QString sessionBusAddress; // empty: the session bus
        std::function<std::shared_ptr<OutputVolume>()> output;
        QString schemaDirectory;   // empty: the installed schemas
        bool memorySettings = false; // settings kept in memory (tests)
        int timeoutMs = 2000;
    };

    LinuxSystemSwitches();
    explicit LinuxSystemSwitches(Options options);
    ~LinuxSystemSwitches() override;

    Result<bool, PlatformError> read(SystemSwitch which) override;
    Result<void, PlatformError> set(SystemSwitch which, bool on) override;
    bool hasBackend(SystemSwitch which) const override { return hasService(which); }
    // GNOME's org.gnome.settings-daemon.plugins.color night-light-temperature.
    Result<int, PlatformError> nightLightTemperature() override;
    Result<void, PlatformError> setNightLightTemperature(int kelvin) override;
    // The dock is the one switch without a service: no Linux desktop offers a common dock to hide.
    static constexpr bool hasService(SystemSwitch which) { return which != SystemSwitch::dockAutohide; }

private:
    QDBusConnection systemBus() const;
    QDBusConnection sessionBus() const;
    Result<QVariant, PlatformError> property(const QDBusConnection& bus, const QString& service, const QString& path,
                                             const QString& interface, const QString& name, const QString& feature);
    Result<void, PlatformError> setProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                                            const QString& interface, const QString& name, const QVariant& value,
                                            const QString& feature);
    Result<QString, PlatformError> bluetoothAdapter();
    Result<bool, PlatformError> keepAwake();
    Result<void, PlatformError> setKeepAwake(bool on);

    Options m_options;
    QString m_systemName, m_sessionName; // private connections' names
    GSettingsBackend* m_memoryBackend = nullptr;
    std::optional<quint32> m_inhibitCookie;
};
