/*
 * Holds one schedule entry's values while they are edited and lists the times on offer. The
 * constructor keeps the entry and the profiles; load() then copies the starting values into the
 * public fields, and saved() builds a new entry from them without altering the one given.
 */
#include "Halden/Settings/Display/ScheduleEditorModel.h"

#include "Halden/Settings/Display/ProfileEditorModel.h"

ScheduleEditorModel::ScheduleEditorModel(std::optional<DisplayScheduleEntry> entry, QList<DisplayProfile> profiles)
    : m_entry(std::move(entry)), m_profiles(std::move(profiles)) {}

QString ScheduleEditorModel::title() const {
    return m_entry ? QStringLiteral("Edit Schedule") : QStringLiteral("New Schedule");
}

void ScheduleEditorModel::load() {
    if (m_entry) {
        selectedProfileId = m_entry->profileId;
        hour = m_entry->hour;
        minute = m_entry->minute;
        displayName = m_entry->displayName;
    } else if (!m_profiles.isEmpty()) {
        // Preselecting a profile lets a new entry be saved at once. With no profiles the id stays
        // empty and canSave() is false.
        selectedProfileId = m_profiles.first().id;
    }
}

DisplayScheduleEntry ScheduleEditorModel::saved(const std::function<QString()>& newId) const {
    DisplayScheduleEntry e;
    e.id = m_entry ? m_entry->id : newId();
    e.profileId = selectedProfileId;
    e.hour = hour;
    e.minute = minute;
    e.displayName = ProfileEditorModel::trimmedName(displayName);
    e.isEnabled = m_entry ? m_entry->isEnabled : true;
    return e;
}

QList<int> ScheduleEditorModel::hourChoices() {
    QList<int> hours;
    for (int h = 0; h < 24; ++h) hours << h;
    return hours;
}

QList<int> ScheduleEditorModel::minuteChoices() {
    QList<int> minutes;
    // Gives 0 to 55, twelve values. A stored minute such as 32 is not among them; the sheet adds
    // it.
    for (int m = 0; m < 60; m += 5) minutes << m;
    return minutes;
}

// Pads to at least two characters and never cuts: 5 gives "05", 100 gives "100".
QString ScheduleEditorModel::twoDigits(qint64 value) { return QString::asprintf("%02lld", static_cast<long long>(value)); }
