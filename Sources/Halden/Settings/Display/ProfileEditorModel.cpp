/*
 * Translates between a stored profile, where an adjustment that is not set is an empty optional,
 * and the editor's state, where it is a switch beside a remembered value. load() fills the state
 * through the take() overloads and saved() turns it back through given(). The constructor just
 * keeps the profile, so load() has to run before the fields show it. The slider tables name model
 * members by pointer, which lets one function in the sheet build and bind any of them.
 */
#include "Halden/Settings/Display/ProfileEditorModel.h"

#include "BetterDisplayIntegration/DisplayNumbers.h"

namespace {

// An empty optional leaves the adjustment alone, so its default stays ready behind the switch: a
// profile without brightness shows the switch off and 0.8 once it is turned on.
void take(ProfileEditorModel::Adjustment& adjustment, const std::optional<double>& stored) {
    if (!stored) return;
    adjustment.enabled = true;
    adjustment.value = *stored;
}

// A stored false is still a set value: it gives enabled = true and on = false, which differs from
// not being set at all.
void take(ProfileEditorModel::Setting& setting, const std::optional<bool>& stored) {
    if (!stored) return;
    setting.enabled = true;
    setting.on = *stored;
}

std::optional<double> given(const ProfileEditorModel::Adjustment& a) {
    return a.enabled ? std::optional<double>(a.value) : std::nullopt;
}

std::optional<bool> given(const ProfileEditorModel::Setting& s) {
    return s.enabled ? std::optional<bool>(s.on) : std::nullopt;
}

} // namespace

const QList<ProfileEditorModel::Slider>& ProfileEditorModel::displaySliders() {
    using M = ProfileEditorModel;
    // The sheet files its controls under these titles, so a title must be unique here and among
    // the system adjustments. Values are in stored units, not as displayed: gamma's 0.5 to 3.0
    // reads as 50% to 300%.
    static const QList<Slider> sliders{
        {"Brightness", "sun.max", &M::brightness, 0, 1, 0.01, "%", false},
        {"Color Temperature", "thermometer.medium", &M::temperature, 1800, 10000, 50, "K", true},
        {"Contrast", "circle.lefthalf.filled", &M::contrast, 0, 1, 0.01, "%", false},
        {"Gain", "dial.low", &M::gain, 0, 1, 0.01, "%", true},
        {"Gamma", "wand.and.rays", &M::gamma, 0.5, 3.0, 0.01, "%", true},
    };
    return sliders;
}

const ProfileEditorModel::Slider& ProfileEditorModel::intensitySlider() {
    static const Slider slider{"Night Light Intensity", "moon.haze", &ProfileEditorModel::nightShiftValue, 0, 1, 0.01, "%", true};
    return slider;
}

const QStringList& ProfileEditorModel::iconOptions() {
    static const QStringList icons{"display", "sun.max", "sun.haze", "moon.stars", "moon", "sparkles",
                                   "eye", "paintbrush", "theatermasks", "film", "book"};
    return icons;
}

ProfileEditorModel::ProfileEditorModel(std::optional<DisplayProfile> profile) : m_profile(std::move(profile)) {}

QString ProfileEditorModel::title() const {
    return m_profile ? QStringLiteral("Edit Profile") : QStringLiteral("New Profile");
}

void ProfileEditorModel::load() {
    if (!m_profile) return;
    const DisplayProfile& p = *m_profile;
    name = p.name;
    iconName = p.iconName;
    take(brightness, p.brightness);
    take(temperature, p.temperature);
    take(contrast, p.contrast);
    take(gain, p.gain);
    take(gamma, p.gamma);
    take(nightShift, p.nightShift);
    take(nightShiftValue, p.nightShiftValue);
    take(darkMode, p.darkMode);
    take(trueTone, p.trueTone);
}

QString ProfileEditorModel::trimmedName(const QString& text) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The second loop stops at `from`, so a name of blanks alone gives an empty string. For two
    // spaces, "Day" and a tab, from ends at 2 and to at 5, and mid(2, 3) returns "Day".
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

bool ProfileEditorModel::canSave() const { return !trimmedName(name).isEmpty(); }

DisplayProfile ProfileEditorModel::saved(const std::function<QString()>& newId) const {
    DisplayProfile p;
    // An edited profile keeps its id, because replaceProfile() finds it by that id and schedule
    // entries refer to it. newId() is called for a new profile only.
    p.id = m_profile ? m_profile->id : newId();
    p.name = trimmedName(name);
    p.iconName = iconName;
    p.brightness = given(brightness);
    p.temperature = given(temperature);
    p.contrast = given(contrast);
    p.gain = given(gain);
    p.gamma = given(gamma);
    p.nightShift = given(nightShift);
    p.nightShiftValue = given(nightShiftValue); // kept also while Night Shift itself is not set
    p.darkMode = given(darkMode);
    p.trueTone = given(trueTone);
    return p;
}

QString ProfileEditorModel::valueText(double value, const QString& unit) {
    // "K" is the one unit compared; any other string takes the percentage branch.
    if (unit == QLatin1String("K")) return QStringLiteral("%1K").arg(DisplayNumbers::truncated(value));
    return QStringLiteral("%1%").arg(DisplayNumbers::truncated(value * 100));
}
