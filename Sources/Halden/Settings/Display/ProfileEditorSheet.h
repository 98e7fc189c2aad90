#pragma once

#include "Halden/Settings/Display/ProfileEditorModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>
#include <optional>

class QNLineEdit;
class QNSegmentedControl;
class QNSettingsPicker;
class QNSettingsSlider;
class QNSettingsToggle;

// The page that adds or edits one display profile: a name, an icon, five display adjustments and three system
// adjustments, each set only while its switch is on. It works on its own copy; only Save hands the profile on.
class ProfileEditorSheet : public QNSheetView {
    Q_OBJECT
public:
    // `showsProNotes`: the adjustments the outside utility keeps for its Pro edition say so.
    ProfileEditorSheet(std::optional<DisplayProfile> profile, bool showsProNotes,
                       std::function<void(const DisplayProfile&)> onSave, std::function<void()> onCancel,
                       QWidget* parent = nullptr);

    const ProfileEditorModel& model() const { return m_model; }
    // What Save does (nothing while the name is blank).
    void save();

    QNLineEdit* nameField() const { return m_name; }
    QNSettingsPicker* iconPicker() const { return m_icon; }
    // The switch and the value control of an adjustment, by title ("Brightness", "Dark Mode", ...).
    QNSettingsToggle* toggle(const QString& title) const;
    QNSettingsSlider* slider(const QString& title) const;
    QNSegmentedControl* choice(const QString& title) const;
    // Whether the adjustment's value control is showing.
    bool isValueShown(const QString& title) const;
    // Whether the Night Shift intensity adjustment is showing (it is while Night Shift is set).
    bool isIntensityShown() const;

private:
    struct Control {
        QNSettingsToggle* toggle = nullptr;
        QWidget* valueBlock = nullptr; // divider and value row, shown while the switch is on
        QNSettingsSlider* slider = nullptr;
        QNSegmentedControl* choice = nullptr;
    };
    QWidget* sliderAdjustment(const ProfileEditorModel::Slider& slider);
    QWidget* settingAdjustment(const QString& title, const QString& icon, ProfileEditorModel::Setting ProfileEditorModel::*setting);
    void refresh();

    ProfileEditorModel m_model;
    bool m_showsProNotes;
    std::function<void(const DisplayProfile&)> m_onSave;
    QNLineEdit* m_name = nullptr;
    QNSettingsPicker* m_icon = nullptr;
    QHash<QString, Control> m_controls;
    QWidget* m_intensityBlock = nullptr; // the intensity adjustment, shown while Night Shift is set
};
