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
// it and nothing otherwise; a get answers "on"/"off" or a fraction from the first matching display.
// Commands run one at a time; the monitor list is kept until RandR reports a screen change.
class SystemDisplayUtility : public DisplayUtility, public std::enable_shared_from_this<SystemDisplayUtility> {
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
    std::optional<QString> run(const Location& at, const QStringList& arguments) override;

    // Detects the monitors on a worker, so that the first command does not wait for it.
    void warmUp();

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
    std::optional<QString> set(const QString& key, const QString& value, const std::optional<QString>& name);
    std::optional<QString> get(const QString& key, const std::optional<QString>& name);
    std::optional<QString> setVcp(const QString& key, const QList<quint8>& features, double fraction,
                                  const std::optional<QString>& name, bool withPanel);
    std::optional<QString> setColour(const QString& key, double value, const std::optional<QString>& name);
    std::optional<QString> notAvailable(const QString& key);
    std::shared_ptr<DisplayGamma> gamma() const { return m_backends.gamma ? m_backends.gamma() : nullptr; }
    std::shared_ptr<SystemSwitches> switches() const { return m_backends.switches ? m_backends.switches() : nullptr; }

    Backends m_backends;
    std::recursive_mutex m_lock;
    std::optional<QList<MonitorBus::Monitor>> m_monitors;
    QHash<QString, Colour> m_colours; // by output
    QSet<QString> m_loggedUnavailable;
};
