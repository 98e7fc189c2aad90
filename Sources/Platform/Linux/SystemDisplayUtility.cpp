#include "Platform/Linux/SystemDisplayUtility.h"

#include "Platform/PlatformError.h"

#include <QLoggingCategory>

#include <algorithm>
#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(lcSystemDisplay, "com.quorlin.app.DisplayControl")

namespace {

QString settingName(const QString& key) { return DisplayUtility::settingName(key); }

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

auto notUnderstood() {
    return failure(PlatformError::failed(QStringLiteral("Display control"), QStringLiteral("the command is not understood")));
}

auto failed(const QString& key, const QString& reason) { return failure(PlatformError::failed(settingName(key), reason)); }

QString switchReason(const QString& key) {
    return key == QLatin1String("darkMode") ? QStringLiteral("this desktop has no color scheme setting")
                                            : QStringLiteral("this desktop has no Night Light");
}

} // namespace

int SystemDisplayUtility::nightLightKelvin(double strength) {
    return int(std::lround(4700 - 3000 * std::clamp(strength, 0.0, 1.0)));
}

double SystemDisplayUtility::nightLightStrength(int kelvin) { return std::clamp((4700 - kelvin) / 3000.0, 0.0, 1.0); }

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

DisplayUtility::Answer SystemDisplayUtility::run(const Location&, const QStringList& arguments) {
    std::lock_guard lock(m_lock);
    if (arguments.size() < 2 || arguments.size() > 3 || !arguments[1].startsWith(QLatin1Char('-'))) return notUnderstood();
    std::optional<QString> name;
    if (arguments.size() == 3) {
        if (!arguments[2].startsWith(QLatin1String("-name="))) return notUnderstood();
        name = arguments[2].mid(6);
    }
    const QString spec = arguments[1].mid(1);
    if (arguments[0] == QLatin1String("set")) {
        const qsizetype equals = spec.indexOf(QLatin1Char('='));
        if (equals < 0) return notUnderstood();
        return set(spec.left(equals), spec.mid(equals + 1), name);
    }
    if (arguments[0] == QLatin1String("get")) return get(spec, name);
    return notUnderstood();
}

DisplayUtility::Reach SystemDisplayUtility::reach(const Location&) {
    using F = MonitorBus::Feature;
    std::lock_guard lock(m_lock);
    Reach r;
    bool brightness = false, contrast = false, gain = false;
    for (const MonitorBus::Monitor& m : monitors()) {
        r.monitors << m.modelName;
        brightness = brightness || m.maxima.contains(F::brightness);
        contrast = contrast || m.maxima.contains(F::contrast);
        gain = gain || m.maxima.contains(F::redGain) || m.maxima.contains(F::greenGain) || m.maxima.contains(F::blueGain);
    }
    if (m_backends.backlight)
        if (const auto device = m_backends.backlight->device()) r.backlight = device->name;
    if (const auto g = gamma())
        for (const DisplayGamma::Output& o : g->outputs()) r.colourOutputs += o.gammaSize > 0 ? 1 : 0;
    if (const auto sw = switches()) {
        r.nightLight = sw->read(SystemSwitch::nightShift).has_value();
        r.darkMode = sw->read(SystemSwitch::darkMode).has_value();
        if (sw->nightLightTemperature()) r.settings << QStringLiteral("nightShiftValue");
    }
    if (brightness || r.backlight) r.settings << QStringLiteral("brightness");
    if (contrast) r.settings << QStringLiteral("contrast");
    if (gain) r.settings << QStringLiteral("gain");
    if (r.colourOutputs > 0) r.settings << QStringLiteral("temperature") << QStringLiteral("gamma");
    if (r.nightLight) r.settings << QStringLiteral("nightShift");
    if (r.darkMode) r.settings << QStringLiteral("darkMode");
    return r;
}

void SystemDisplayUtility::rest() {
    std::lock_guard lock(m_lock);
    m_monitors.reset();
    if (m_backends.monitors) m_backends.monitors->release();
}

DisplayUtility::Answer SystemDisplayUtility::notAvailable(const QString& key, const QString& reason) {
    const PlatformError error = PlatformError::notAvailable(settingName(key), reason);
    if (!m_loggedUnavailable.contains(key)) {
        m_loggedUnavailable.insert(key);
        QString text = PlatformError::notAvailable(error.feature).description();
        if (!reason.isEmpty()) text += QLatin1Char(' ') + reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        qCInfo(lcSystemDisplay).noquote() << text;
    }
    return failure(error);
}

QString SystemDisplayUtility::vcpReason(bool withPanel) {
    if (monitors().isEmpty()) return withPanel ? QStringLiteral("no DDC/CI monitor or backlight") : QStringLiteral("no DDC/CI monitor");
    return withPanel ? QStringLiteral("no DDC/CI monitor takes it and there is no backlight")
                     : QStringLiteral("no DDC/CI monitor takes it");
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

DisplayUtility::Answer SystemDisplayUtility::set(const QString& key, const QString& value, const std::optional<QString>& name) {
    using F = MonitorBus::Feature;
    if (key == QLatin1String("trueTone")) return notAvailable(key, QStringLiteral("no display has True Tone"));
    if (key == QLatin1String("nightShift") || key == QLatin1String("darkMode")) return setSwitch(key, value);
    const auto amount = number(value);
    if (!amount || std::isnan(*amount)) return notUnderstood();
    if (key == QLatin1String("nightShiftValue")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key, switchReason(key));
        const auto done = sw->setNightLightTemperature(nightLightKelvin(*amount));
        if (done) return success;
        if (done.error().kind == PlatformError::Kind::notAvailable) return notAvailable(key, switchReason(key));
        return failed(key, done.error().description());
    }
    if (key == QLatin1String("brightness")) return setVcp(key, {F::brightness}, *amount, name, true);
    if (key == QLatin1String("contrast")) return setVcp(key, {F::contrast}, *amount, name, false);
    if (key == QLatin1String("gain")) return setVcp(key, {F::redGain, F::greenGain, F::blueGain}, *amount, name, false);
    if (key == QLatin1String("temperature") || key == QLatin1String("gamma")) return setColour(key, *amount, name);
    return notUnderstood();
}

DisplayUtility::Answer SystemDisplayUtility::setSwitch(const QString& key, const QString& value) {
    const auto on = flag(value);
    if (!on) return notUnderstood();
    const auto sw = switches();
    if (!sw) return notAvailable(key, switchReason(key));
    const auto done = sw->set(key == QLatin1String("darkMode") ? SystemSwitch::darkMode : SystemSwitch::nightShift, *on);
    if (done) return success;
    if (done.error().kind == PlatformError::Kind::notAvailable) return notAvailable(key, switchReason(key));
    qCWarning(lcSystemDisplay).noquote() << done.error().description();
    return failed(key, done.error().description());
}

DisplayUtility::Answer SystemDisplayUtility::setVcp(const QString& key, const QList<quint8>& features, double fraction,
                                                    const std::optional<QString>& name, bool withPanel) {
    Targets t = targets(name, true, withPanel, false);
    t.monitors.removeIf([&](const MonitorBus::Monitor& m) {
        return std::none_of(features.begin(), features.end(), [&](quint8 code) { return m.maxima.contains(code); });
    });
    if (t.monitors.isEmpty() && !t.panel) {
        if (!name) return notAvailable(key, vcpReason(withPanel));
        qCInfo(lcSystemDisplay, "No display named '%s' takes %s", qUtf8Printable(*name), qUtf8Printable(key));
        return failed(key, QStringLiteral("no display named \u201c%1\u201d takes it").arg(*name));
    }
    const double f = std::clamp(fraction, 0.0, 1.0);
    bool ok = true;
    for (const MonitorBus::Monitor& m : t.monitors)
        for (quint8 code : features)
            if (m.maxima.contains(code))
                ok = m_backends.monitors->set(m.id, code, int(std::lround(f * m.maxima.value(code)))) && ok;
    if (t.panel) ok = m_backends.backlight->setFraction(f) && ok;
    if (ok) return success;
    return failed(key, withPanel ? QStringLiteral("a monitor or the backlight did not take it")
                                 : QStringLiteral("a monitor did not take it"));
}

DisplayUtility::Answer SystemDisplayUtility::setColour(const QString& key, double value, const std::optional<QString>& name) {
    if (const auto sw = switches()) {
        if (const auto nightLight = sw->read(SystemSwitch::nightShift); nightLight && *nightLight) {
            qCInfo(lcSystemDisplay, "The desktop's Night Light is on; %s is left to it", qUtf8Printable(settingName(key).toLower()));
            return success;
        }
    }
    Targets t = targets(name, false, false, true);
    t.outputs.removeIf([](const DisplayGamma::Output& o) { return o.gammaSize <= 0; });
    if (t.outputs.isEmpty()) {
        if (!name) return notAvailable(key, QStringLiteral("no color ramps"));
        return failed(key, QStringLiteral("no display named \u201c%1\u201d takes color ramps").arg(*name));
    }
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
    if (ok) return success;
    return failed(key, QStringLiteral("an output refused the color ramps"));
}

DisplayUtility::Answer SystemDisplayUtility::get(const QString& key, const std::optional<QString>& name) {
    using F = MonitorBus::Feature;
    if (key == QLatin1String("proAvailable")) return QStringLiteral("on");
    if (key == QLatin1String("trueTone")) return notAvailable(key, QStringLiteral("no display has True Tone"));
    if (key == QLatin1String("nightShift") || key == QLatin1String("darkMode")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key, switchReason(key));
        const auto on = sw->read(key == QLatin1String("darkMode") ? SystemSwitch::darkMode : SystemSwitch::nightShift);
        if (on) return onOff(*on);
        if (on.error().kind == PlatformError::Kind::notAvailable) return notAvailable(key, switchReason(key));
        return failed(key, on.error().description());
    }
    if (key == QLatin1String("nightShiftValue")) {
        const auto sw = switches();
        if (!sw) return notAvailable(key, switchReason(key));
        const auto kelvin = sw->nightLightTemperature();
        if (kelvin) return numberText(nightLightStrength(*kelvin));
        return notAvailable(key, switchReason(key));
    }
    const QHash<QString, quint8> vcp{{QStringLiteral("brightness"), F::brightness},
                                     {QStringLiteral("contrast"), F::contrast},
                                     {QStringLiteral("gain"), F::redGain}};
    if (vcp.contains(key)) {
        const quint8 code = vcp.value(key);
        const bool withPanel = key == QLatin1String("brightness");
        const Targets t = targets(name, true, withPanel, false);
        for (const MonitorBus::Monitor& m : t.monitors) {
            if (!m.maxima.contains(code)) continue;
            const auto level = m_backends.monitors->get(m.id, code);
            if (level) return numberText(double(*level) / m.maxima.value(code));
            return failed(key, QStringLiteral("the monitor gave no answer"));
        }
        if (t.panel) {
            const auto level = m_backends.backlight->fraction();
            if (level) return numberText(*level);
            return failed(key, QStringLiteral("the backlight cannot be read"));
        }
        if (!name) return notAvailable(key, vcpReason(withPanel));
        return failed(key, QStringLiteral("no display named \u201c%1\u201d has it").arg(*name));
    }
    if (key == QLatin1String("temperature") || key == QLatin1String("gamma")) {
        Targets t = targets(name, false, false, true);
        t.outputs.removeIf([](const DisplayGamma::Output& o) { return o.gammaSize <= 0; });
        if (t.outputs.isEmpty()) {
            if (!name) return notAvailable(key, QStringLiteral("no color ramps"));
            return failed(key, QStringLiteral("no display named \u201c%1\u201d takes color ramps").arg(*name));
        }
        const Colour colour = m_colours.value(t.outputs.first().name);
        return numberText(key == QLatin1String("temperature") ? colour.kelvin : colour.gamma);
    }
    return notUnderstood();
}
