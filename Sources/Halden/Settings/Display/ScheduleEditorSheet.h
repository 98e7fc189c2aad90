#pragma once

#include "Halden/Settings/Display/ScheduleEditorModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>
#include <optional>

class QNDropdown;
class QNLineEdit;
class QNSettingsPicker;

// The page that adds or edits one schedule entry: which profile, at what time, on which display. It works on its
// own copy; only Save hands the entry on.
class ScheduleEditorSheet : public QNSheetView {
    Q_OBJECT
public:
    ScheduleEditorSheet(std::optional<DisplayScheduleEntry> entry, QList<DisplayProfile> profiles,
                        std::function<void(const DisplayScheduleEntry&)> onSave, std::function<void()> onCancel,
                        QWidget* parent = nullptr);

    const ScheduleEditorModel& model() const { return m_model; }
    void save();

    QNSettingsPicker* profilePicker() const { return m_profile; }
    QNDropdown* hourDropdown() const { return m_hour; }
    QNDropdown* minuteDropdown() const { return m_minute; }
    QNLineEdit* displayField() const { return m_display; }

private:
    ScheduleEditorModel m_model;
    std::function<void(const DisplayScheduleEntry&)> m_onSave;
    QNSettingsPicker* m_profile = nullptr;
    QNDropdown* m_hour = nullptr;
    QNDropdown* m_minute = nullptr;
    QNLineEdit* m_display = nullptr;
};
