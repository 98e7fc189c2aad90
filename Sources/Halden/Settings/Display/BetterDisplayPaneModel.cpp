#include "Halden/Settings/Display/BetterDisplayPaneModel.h"

#include "BetterDisplayIntegration/DisplayNumbers.h"

#include <QUuid>

#include <algorithm>

namespace BetterDisplayPaneModel {

QString statusSubtitle(const Status& status) {
    if (!status.isAvailable) return QStringLiteral("Not detected");
    return status.isProAvailable ? QStringLiteral("Detected — Pro features available")
                                 : QStringLiteral("Detected — some features require Pro");
}

QString installHint() {
    return QStringLiteral("Quorlin controls monitors over DDC/CI (the ddcutil package and the i2c-dev module), the built-in "
                          "panel's backlight, and the desktop's Night Light and Dark Mode. A betterdisplaycli on the PATH "
                          "is used instead when present.");
}

QString profileSummary(const DisplayProfile& p) {
    using DisplayNumbers::truncated;
    QStringList parts;
    if (p.brightness) parts << QStringLiteral("Brightness %1%").arg(truncated(*p.brightness * 100));
    if (p.temperature) parts << QStringLiteral("%1K").arg(truncated(*p.temperature));
    if (p.contrast) parts << QStringLiteral("Contrast %1%").arg(truncated(*p.contrast * 100));
    if (p.nightShift) parts << (*p.nightShift ? QStringLiteral("Night Light") : QStringLiteral("No Night Light"));
    if (p.darkMode) parts << (*p.darkMode ? QStringLiteral("Dark") : QStringLiteral("Light"));
    return parts.isEmpty() ? QStringLiteral("No adjustments") : parts.join(QStringLiteral(" · "));
}

QString scheduleTitle(const DisplayScheduleEntry& entry, const QList<DisplayProfile>& profiles) {
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(),
                                      [&](const DisplayProfile& p) { return p.id == entry.profileId; });
    return entry.timeString() + QStringLiteral(" → ") + (profile != profiles.cend() ? profile->name : QStringLiteral("Unknown"));
}

QString scheduleSubtitle(const DisplayScheduleEntry& entry) {
    return entry.displayName.isEmpty() ? QStringLiteral("All displays") : entry.displayName;
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

namespace {

template <class T> bool replaceFirst(QList<T>& list, const T& saved) {
    const auto at = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == saved.id; });
    if (at == list.end()) return false;
    *at = saved;
    return true;
}

template <class T> void removeAll(QList<T>& list, const QString& id) {
    list.removeIf([&](const T& item) { return item.id == id; });
}

} // namespace

void appendProfile(BetterDisplayConfig& section, const DisplayProfile& profile) { section.profiles.append(profile); }
bool replaceProfile(BetterDisplayConfig& section, const DisplayProfile& saved) { return replaceFirst(section.profiles, saved); }
void removeProfile(BetterDisplayConfig& section, const QString& id) { removeAll(section.profiles, id); }
void removeEntriesOfProfile(BetterDisplayConfig& section, const QString& profileId) {
    section.schedules.removeIf([&](const DisplayScheduleEntry& e) { return e.profileId == profileId; });
}

void appendEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& entry) { section.schedules.append(entry); }
bool replaceEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& saved) { return replaceFirst(section.schedules, saved); }
void removeEntry(BetterDisplayConfig& section, const QString& id) { removeAll(section.schedules, id); }

bool setEntryEnabled(BetterDisplayConfig& section, const QString& id, bool enabled) {
    const auto at = std::find_if(section.schedules.begin(), section.schedules.end(),
                                 [&](const DisplayScheduleEntry& e) { return e.id == id; });
    if (at == section.schedules.end()) return false;
    at->isEnabled = enabled;
    return true;
}

} // namespace BetterDisplayPaneModel
