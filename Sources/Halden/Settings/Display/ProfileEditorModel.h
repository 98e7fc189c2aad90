#pragma once

#include "HaldenCore/Sections/BetterDisplayConfig.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The profile editor's state and rules. Every adjustment has a switch that says whether the profile sets it; a
// switched-off value is kept while the editor is open but not saved. The three on/off adjustments also choose
// their value ("On" unless the profile stores off), so a stored off loads and saves unchanged.
class ProfileEditorModel {
public:
    struct Adjustment {
        bool enabled = false;
        double value = 0;
    };
    struct Setting {
        bool enabled = false;
        bool on = true;
    };
    // One slider adjustment of the editor, in the order it shows them.
    struct Slider {
        const char* title;
        const char* icon;
        Adjustment ProfileEditorModel::*adjustment;
        double lower, upper, step;
        const char* unit;
        bool needsPro;
    };
    static const QList<Slider>& displaySliders(); // brightness, temperature, contrast, gain, gamma
    static const Slider& intensitySlider();       // the Night Shift intensity
    // The eleven symbols offered for a profile.
    static const QStringList& iconOptions();

    explicit ProfileEditorModel(std::optional<DisplayProfile> profile = std::nullopt);

    QString title() const;
    // Takes the given profile's values: its name, icon, and every setting it holds switched on with its value.
    void load();
    // Save is possible while the name holds more than spaces and tabs.
    bool canSave() const;
    // The profile as it stands: the given id (or `newId()`), the trimmed name, and only the switched-on settings.
    DisplayProfile saved(const std::function<QString()>& newId) const;

    // A slider's read-out: "5000K" for kelvin, else the value times 100 as a whole percentage ("235%").
    static QString valueText(double value, const QString& unit);
    // Spaces and tabs off both ends; line breaks stay.
    static QString trimmedName(const QString& name);

    QString name;
    QString iconName = QStringLiteral("display");
    Adjustment brightness{false, 0.8};
    Adjustment temperature{false, 5000};
    Adjustment contrast{false, 0.5};
    Adjustment gain{false, 0.5};
    Adjustment gamma{false, 1.0};
    Setting nightShift;
    Adjustment nightShiftValue{false, 0.5};
    Setting darkMode;
    Setting trueTone;

private:
    std::optional<DisplayProfile> m_profile;
};
