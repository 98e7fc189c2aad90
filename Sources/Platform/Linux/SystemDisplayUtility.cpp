#include "Platform/Linux/SystemDisplayUtility.h"

#include "Platform/PlatformError.h"

#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>
#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(lcSystemDisplay, "com.quorlin.app.DisplayControl")

namespace {

QString settingName(const QString& key) {
    static const QHash<QString, QString> names{
        {QStringLiteral("brightness"), QStringLiteral("Brightness")},
        {QStringLiteral("temperature"), QStringLiteral("Color temperature")},
        {QStringLiteral("contrast"), QStringLiteral("Contrast")},
        {QStringLiteral("gain"), QStringLiteral("Gain")},
        {QStringLiteral("gamma"), QStringLiteral("Gamma")},
        {QStringLiteral("nightShift"), QStringLiteral("Night Shift")},
        {QStringLiteral("nightShiftValue"), QStringLiteral("Night Shift intensity")},
        {QStringLiteral("darkMode"), QStringLiteral("Dark Mode")},
        {QStringLiteral("trueTone"), QStringLiteral("True Tone")},
    };
    return names.value(key, key);
}

QString numberText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(value);
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> flag(const QString& text) {
    if (text == QLatin1String("on")) return true;
    if (text == QLatin1String("off")) return false;
    return std::nullopt;
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

const QString success = QStringLiteral("");

} // namespace

int SystemDisplayUtility::nightLightKelvin(double strength) {
    return int(std::lround(4700 - 3000 * std::clamp(strength, 0.0, 1.0)));
}

double SystemDisplayUtility::nightLightStrength(int kelvin) { return std::clamp((4700 - kelvin) / 3000.0, 0.0, 1.0); }

void SystemDisplayUtility::warmUp() {
    std::weak_ptr<SystemDisplayUtility> weak = weak_from_this();
    QThreadPool::globalInstance()->start([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_lock);
            self->monitors();
        }
    });
}

const QList<MonitorBus::Monitor>& SystemDisplayUtility::monitors() {
    if (auto g = gamma(); g && g->takeScreenChange()) m_monitors.reset();
    if (!m_monitors) m_monitors = m_backends.monitors ? m_backends.monitors->list() : QList<MonitorBus::Monitor>{};
    return *m_monitors;
}

std::optional<DisplayUtility::Location> SystemDisplayUtility::detect() {
    const Location here{place, Transport::desktop};
    if (m_backends.backlight && m_backends.backlight->device()) return here;
    if (const auto g = gamma())
        for (const DisplayGamma::Output& output : g->outputs())
            if (output.gammaSize > 0) return here;
    if (const auto sw = switches(); sw && sw->read(SystemSwitch::darkMode)) return here;
    std::lock_guard lock(m_lock);
    if (!monitors().isEmpty()) return here;
    return std::nullopt;
}

std::optional<QString> SystemDisplayUtility::run(const Location&, const QStringList& arguments) {
    std::lock_guard lock(m_lock);
    if (arguments.size() < 2 || arguments.size() > 3 || !arguments[1].startsWith(QLatin1Char('-'))) return std::nullopt;
    std::optional<QString> name;
    if (arguments.size() == 3) {
        if (!arguments[2].startsWith(QLatin1String("-name="))) return std::nullopt;
        name = arguments[2].mid(6);
    }
    const QString spec = arguments[1].mid(1);
    if (arguments[0] == QLatin1String("set")) {
        const qsizetype equals = spec.indexOf(QLatin1Char('='));
        if (equals < 0) return std::nullopt;
        return set(spec.left(equals), spec.mid(equals + 1), name);
    }
    if (arguments[0] == QLatin1String("get")) return get(spec, name);
    return std::nullopt;
}

std::optional<QString> SystemDisplayUtility::notAvailable(const QString& key) {
    if (!m_loggedUnavailable.contains(key)) {
        m_loggedUnavailable.insert(key);
        qCInfo(lcSystemDisplay).noquote() << PlatformError::notAvailable(settingName(key)).description();
    }
    return std::nullopt;
}

SystemDisplayUtility::Targets SystemDisplayUtility::targets(const std::optional<QString>& name, bool withMonitors,
                                                            bool withPanel, bool withOutputs) {
    Targets t;
    if (withMonitors)
        for (const MonitorBus::Monitor& m : monitors())
            if (!name || m.modelName == *name || m.output == *name) t.monitors << m;
    t.panel = withPanel && m_backends.backlight && (!name || *name == builtInName) && m_backends.backlight->device();
    if (withOutputs) {
        const auto g = gamma();
        for (const DisplayGamma::Output& o : g ? g->outputs() : QList<DisplayGamma::Output>{}) {
            bool chosen = !name || o.name == *name || (*name == builtInName && o.builtIn);
            if (!chosen)
                for (const MonitorBus::Monitor& m : monitors())
                    if (m.modelName == *name && m.output == o.name) chosen = true;
            if (chosen) t.outputs << o;
        }
    }
    return t;
}

std::optional<QString> SystemDisplayUtility::set(const QString& key, const QString& value, const std::optional<QString>& name) {
    using F = MonitorBus::Feature;
    if (key == QLatin1String("trueTone")) return notAvailable(key);
    if (key == QLatin1String("nightShift") || key == QLatin1String("darkMode")) {
        const auto on = flag(value);
        const auto sw = switches();
        if (!on) return std::nullopt;
        if (!sw) return notAvailable(key);
        const auto done = sw->set(key == QLatin1String("darkMode") ? SystemSwitch::darkMode : SystemSwitch::nightShift, *on);
        if (done) return success;
        if (done.error().kind == PlatformError::Kind::notAvailable) return notAvailable(key);
        qCWarning(lcSystemDisplay).noquote() << done.error().description();
        return std::nullopt;
    }
    const auto amount = number(value);
    if (!amount || std::isnan(*amount)) return std::nullopt;
    if (key == QLatin1String("nightShiftValue")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key);
        const auto done = sw->setNightLightTemperature(nightLightKelvin(*amount));
        if (done) return success;
        if (done.error().kind == PlatformError::Kind::notAvailable) return notAvailable(key);
        return std::nullopt;
    }
    if (key == QLatin1String("brightness")) return setVcp(key, {F::brightness}, *amount, name, true);
    if (key == QLatin1String("contrast")) return setVcp(key, {F::contrast}, *amount, name, false);
    if (key == QLatin1String("gain")) return setVcp(key, {F::redGain, F::greenGain, F::blueGain}, *amount, name, false);
    if (key == QLatin1String("temperature") || key == QLatin1String("gamma")) return setColour(key, *amount, name);
    return std::nullopt;
}

std::optional<QString> SystemDisplayUtility::setVcp(const QString& key, const QList<quint8>& features, double fraction,
                                                    const std::optional<QString>& name, bool withPanel) {
    Targets t = targets(name, true, withPanel, false);
    t.monitors.removeIf([&](const MonitorBus::Monitor& m) {
        return std::none_of(features.begin(), features.end(), [&](quint8 code) { return m.maxima.contains(code); });
    });
    if (t.monitors.isEmpty() && !t.panel) {
        if (name) qCInfo(lcSystemDisplay, "No display named '%s' takes %s", qUtf8Printable(*name), qUtf8Printable(key));
        return name ? std::nullopt : notAvailable(key);
    }
    const double f = std::clamp(fraction, 0.0, 1.0);
    bool ok = true;
    for (const MonitorBus::Monitor& m : t.monitors)
        for (quint8 code : features)
            if (m.maxima.contains(code))
                ok = m_backends.monitors->set(m.id, code, int(std::lround(f * m.maxima.value(code)))) && ok;
    if (t.panel) ok = m_backends.backlight->setFraction(f) && ok;
    return ok ? std::optional<QString>(success) : std::nullopt;
}

std::optional<QString> SystemDisplayUtility::setColour(const QString& key, double value, const std::optional<QString>& name) {
    if (const auto sw = switches()) {
        if (const auto nightLight = sw->read(SystemSwitch::nightShift); nightLight && *nightLight) {
            qCInfo(lcSystemDisplay, "The desktop's Night Light is on; %s is left to it", qUtf8Printable(settingName(key).toLower()));
            return success;
        }
    }
    Targets t = targets(name, false, false, true);
    t.outputs.removeIf([](const DisplayGamma::Output& o) { return o.gammaSize <= 0; });
    if (t.outputs.isEmpty()) return name ? std::nullopt : notAvailable(key);
    const auto g = gamma();
    bool ok = true;
    for (const DisplayGamma::Output& o : t.outputs) {
        Colour colour = m_colours.value(o.name);
        if (key == QLatin1String("temperature")) colour.kelvin = std::clamp(value, ColourRamp::minimumKelvin, ColourRamp::maximumKelvin);
        else colour.gamma = std::clamp(value, ColourRamp::minimumGamma, ColourRamp::maximumGamma);
        const auto ramps = ColourRamp::make(colour.kelvin, colour.gamma, o.gammaSize);
        if (ramps && g->setRamps(o.name, *ramps)) m_colours.insert(o.name, colour);
        else ok = false;
    }
    return ok ? std::optional<QString>(success) : std::nullopt;
}

std::optional<QString> SystemDisplayUtility::get(const QString& key, const std::optional<QString>& name) {
    using F = MonitorBus::Feature;
    if (key == QLatin1String("proAvailable")) return QStringLiteral("on");
    if (key == QLatin1String("trueTone")) return notAvailable(key);
    if (key == QLatin1String("nightShift") || key == QLatin1String("darkMode")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key);
        const auto on = sw->read(key == QLatin1String("darkMode") ? SystemSwitch::darkMode : SystemSwitch::nightShift);
        if (on) return onOff(*on);
        return on.error().kind == PlatformError::Kind::notAvailable ? notAvailable(key) : std::nullopt;
    }
    if (key == QLatin1String("nightShiftValue")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key);
        const auto kelvin = sw->nightLightTemperature();
        if (kelvin) return numberText(nightLightStrength(*kelvin));
        return notAvailable(key);
    }
    const QHash<QString, quint8> vcp{{QStringLiteral("brightness"), F::brightness},
                                     {QStringLiteral("contrast"), F::contrast},
                                     {QStringLiteral("gain"), F::redGain}};
    if (vcp.contains(key)) {
        const quint8 code = vcp.value(key);
        const Targets t = targets(name, true, key == QLatin1String("brightness"), false);
        for (const MonitorBus::Monitor& m : t.monitors) {
            if (!m.maxima.contains(code)) continue;
            const auto level = m_backends.monitors->get(m.id, code);
            return level ? std::optional<QString>(numberText(double(*level) / m.maxima.value(code))) : std::nullopt;
        }
        if (t.panel) {
            const auto level = m_backends.backlight->fraction();
            return level ? std::optional<QString>(numberText(*level)) : std::nullopt;
        }
        return name ? std::nullopt : notAvailable(key);
    }
    if (key == QLatin1String("temperature") || key == QLatin1String("gamma")) {
        Targets t = targets(name, false, false, true);
        t.outputs.removeIf([](const DisplayGamma::Output& o) { return o.gammaSize <= 0; });
        if (t.outputs.isEmpty()) return name ? std::nullopt : notAvailable(key);
        const Colour colour = m_colours.value(t.outputs.first().name);
        return numberText(key == QLatin1String("temperature") ? colour.kelvin : colour.gamma);
    }
    return std::nullopt;
}
