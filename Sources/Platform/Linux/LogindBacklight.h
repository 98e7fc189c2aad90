#pragma once

#include <QString>

#include <optional>

// A laptop panel's backlight: read from /sys/class/backlight, set through logind's Session.SetBrightness on the
// caller's session (allowed without a password for the active session). Calls block up to the time-out.
class LogindBacklight {
public:
    struct Options {
        QString root = QStringLiteral("/sys/class/backlight");
        QString systemBusAddress; // empty: the system bus
        QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
        int timeoutMs = 2000;
    };
    struct Device {
        QString name; // "intel_backlight"
        int maximum = 0;
    };

    LogindBacklight() : LogindBacklight(Options{}) {}
    explicit LogindBacklight(Options options);
    ~LogindBacklight();

    // The panel's device: firmware before platform before raw interfaces, then by name; none without one.
    std::optional<Device> device() const;
    // The present level as a fraction of the maximum.
    std::optional<double> fraction() const;
    // Sets round(fraction × maximum), the fraction clamped to 0–1; false when there is no device or logind refused.
    bool setFraction(double fraction);

private:
    Options m_options;
    QString m_connectionName;
};
