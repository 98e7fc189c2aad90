#pragma once

#include "HaldenCore/Sections/BetterDisplayConfig.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The schedule editor's state and rules: which profile, at what time, on which display.
class ScheduleEditorModel {
public:
    ScheduleEditorModel(std::optional<DisplayScheduleEntry> entry, QList<DisplayProfile> profiles);

    QString title() const;
    const QList<DisplayProfile>& profiles() const { return m_profiles; }
    // The given entry's values, or for a new entry the first profile at 8:00 on all displays.
    void load();
    bool canSave() const { return !selectedProfileId.isEmpty(); }
    // The entry as it stands: the given id and on/off state, or a new id and on; the display name trimmed of
    // spaces and tabs.
    DisplayScheduleEntry saved(const std::function<QString()>& newId) const;

    // The dropdowns' values: hours 0 to 23, minutes in steps of five; "%02d" labels.
    static QList<int> hourChoices();
    static QList<int> minuteChoices();
    static QString twoDigits(qint64 value);

    QString selectedProfileId;
    qint64 hour = 8;
    qint64 minute = 0;
    QString displayName;

private:
    std::optional<DisplayScheduleEntry> m_entry;
    QList<DisplayProfile> m_profiles;
};
