#pragma once

#include "Platform/DisplayGamma.h"
#include "Platform/DisplayUtility.h"
#include "Platform/Linux/LogindBacklight.h"
#include "Platform/Linux/MonitorBus.h"
#include "Platform/SystemSwitches.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>

// The display utility's commands carried out with this desktop's own facilities: DDC/CI monitors (brightness,
// contrast, gain), the laptop panel's backlight (brightness), RandR colour ramps (temperature, gamma), the
// desktop's night light and colour scheme. "-name=" picks displays by EDID model name, output name or "Built-in
// Display"; without it a setting goes to every display that has it. A set answers "" when every display took
// it; a get answers "on"/"off" or a fraction from the first matching display. A setting that no part of this
// desktop takes answers `notAvailable`, with the reason. Commands run one at a time; the monitor list is kept
// until RandR reports a screen change or `rest()`.
class SystemDisplayUtility : public DisplayUtility {
public:
    static inline const QString place = QStringLiteral("this desktop");
    static inline const QString builtInName = QStringLiteral("Built-in Display");

    struct Backends {
        std::shared_ptr<MonitorBus> monitors;
        std::shared_ptr<LogindBacklight> backlight;
        std::function<std::shared_ptr<DisplayGamma>()> gamma;
        std::function<std::shared_ptr<SystemSwitches>()> switches;
    };

    explicit SystemDisplayUtility(Backends backends) : m_backends(std::move(backends)) {}

    std::optional<Location> detect() override;
    Answer run(const Location& at, const QStringList& arguments) override;
    Reach reach(const Location& at) override;
    void rest() override;

    // The night light's warmth for a strength from 0 to 1: 4700 K at 0, 1700 K at 1.
    static int nightLightKelvin(double strength);
    static double nightLightStrength(int kelvin);

private:
    struct Colour {
        double kelvin = ColourRamp::neutralKelvin;
        double gamma = 1;
    };
    struct Targets {
        QList<MonitorBus::Monitor> monitors;
        bool panel = false;
        QList<DisplayGamma::Output> outputs;
    };

    const QList<MonitorBus::Monitor>& monitors();
    Targets targets(const std::optional<QString>& name, bool withMonitors, bool withPanel, bool withOutputs);
    Answer set(const QString& key, const QString& value, const std::optional<QString>& name);
    Answer get(const QString& key, const std::optional<QString>& name);
    Answer setVcp(const QString& key, const QList<quint8>& features, double fraction,
                  const std::optional<QString>& name, bool withPanel);
    Answer setColour(const QString& key, double value, const std::optional<QString>& name);
    Answer setSwitch(const QString& key, const QString& value);
    Answer notAvailable(const QString& key, const QString& reason);
    // Why no monitor (or panel, `withPanel`) takes a monitor setting.
    QString vcpReason(bool withPanel);
    std::shared_ptr<DisplayGamma> gamma() const { return m_backends.gamma ? m_backends.gamma() : nullptr; }
    std::shared_ptr<SystemSwitches> switches() const { return m_backends.switches ? m_backends.switches() : nullptr; }

    Backends m_backends;
    std::recursive_mutex m_lock;
    std::optional<QList<MonitorBus::Monitor>> m_monitors;
    QHash<QString, Colour> m_colours; // by output
    QSet<QString> m_loggedUnavailable;
};
