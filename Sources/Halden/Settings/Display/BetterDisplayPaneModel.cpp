/*
 * Holds the display pane's wording and list edits as free functions without widgets. The status
 * functions share one order of cases: nothing found, an outside tool, a desktop whose reach is
 * unknown, then what the reach contains; a change to one of them usually concerns the others. The
 * editing functions change the section passed in and leave saving to the caller, and those
 * returning bool report whether the item was found.
 */
#include "Halden/Settings/Display/BetterDisplayPaneModel.h"

#include "BetterDisplayIntegration/DisplayNumbers.h"

#include <QUuid>

#include <algorithm>

namespace BetterDisplayPaneModel {

namespace {

// "a", "a and b", "a, b and c".
QString listed(const QStringList& parts) {
    // An empty list gives an empty text and a single part is returned as it is; from two parts on,
    // the last one is joined with "and".
    if (parts.size() < 2) return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// Whether brightness can be changed, by a monitor or a backlight. Color ramps do not count, which
// is why they alone never reach the full tone.
bool hasDimming(const DisplayUtility::Reach& r) { return !r.monitors.isEmpty() || r.backlight.has_value(); }

} // namespace

Tone tone(const Status& status) {
    if (!status.found) return Tone::none;
    if (status.found->transport == DisplayUtility::Transport::outsideTool) return Tone::full;
    // Something was found but its reach is not known, so the tone stays in the middle.
    if (!status.reach) return Tone::partial;
    const DisplayUtility::Reach& r = *status.reach;
    if (hasDimming(r)) return Tone::full;
    // Found does not mean usable: one color output without monitor or backlight gives partial,
    // while a reach with nothing in it gives none, like a failed search.
    return r.colourOutputs > 0 || r.nightLight || r.darkMode ? Tone::partial : Tone::none;
}

QString statusSubtitle(const Status& status) {
    // Only the first check shows this text. A later one keeps the previous result on screen until
    // the new answer is in.
    if (!status.wasChecked && status.isChecking) return QStringLiteral("Looking for display control\u2026");
    if (!status.found)
        return QStringLiteral("Nothing to control: no display tool, DDC/CI monitor, backlight or color ramps found");
    // Both placeholders are filled by a single arg() call, so a percent sign followed by a digit
    // in the path is not taken for a placeholder.
    if (status.found->transport == DisplayUtility::Transport::outsideTool)
        return QStringLiteral("Display tool at %1 \u2014 %2")
            .arg(status.found->place, status.isProAvailable ? QStringLiteral("Pro features available")
                                                             : QStringLiteral("some features require Pro"));
    if (!status.reach) return QStringLiteral("This desktop's display control");
    const DisplayUtility::Reach& r = *status.reach;
    QStringList switches;
    if (r.nightLight) switches << QStringLiteral("Night Light");
    if (r.darkMode) switches << QStringLiteral("Dark Mode");
    // With monitors A and B, backlight x and Night Light this gives "Found DDC/CI monitors A and
    // B, the backlight (x) and Night Light". The monitor names are joined first and then count as
    // one part.
    if (hasDimming(r)) {
        QStringList parts;
        if (!r.monitors.isEmpty())
            parts << (r.monitors.size() == 1 ? QStringLiteral("DDC/CI monitor ") : QStringLiteral("DDC/CI monitors ")) +
                         listed(r.monitors);
        if (r.backlight) parts << QStringLiteral("the backlight (%1)").arg(*r.backlight);
        if (r.colourOutputs > 0) parts << QStringLiteral("color ramps");
        return QStringLiteral("Found ") + listed(parts + switches);
    }
    if (r.colourOutputs > 0)
        return QStringLiteral("Color ramps only (color temperature and gamma)") +
               (switches.isEmpty() ? QString() : QStringLiteral(" and ") + listed(switches)) +
               QStringLiteral("; no DDC/CI monitor or backlight for brightness");
    if (!switches.isEmpty())
        return QStringLiteral("Only ") + listed(switches) + QStringLiteral("; no DDC/CI monitor, backlight or color ramps");
    return QStringLiteral("Nothing to control: no DDC/CI monitor, backlight or color ramps found");
}

// The hint appears when nothing was found or when brightness is out of reach, as with color ramps
// alone. It stays hidden during the first check, for an outside tool, and while the reach is
// unknown.
bool showsInstallHint(const Status& status) {
    if (status.isChecking && !status.wasChecked) return false;
    if (!status.found) return true;
    if (status.found->transport == DisplayUtility::Transport::outsideTool) return false;
    return status.reach && !hasDimming(*status.reach);
}

QString installHint() {
    return QStringLiteral("Quorlin controls monitors over DDC/CI (the ddcutil package and the i2c-dev module), the built-in "
                          "panel's backlight, and the desktop's Night Light and Dark Mode. A betterdisplaycli on the PATH "
                          "is used instead when present.");
}

// Unset values are left out, but a switch set to off is named. Brightness 0.5, temperature 5000
// and darkMode false give "Brightness 50% · 5000K · Light".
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

// An entry whose profile id is not in the list still gets a title, with "Unknown" in place of the
// name.
QString scheduleTitle(const DisplayScheduleEntry& entry, const QList<DisplayProfile>& profiles) {
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(),
                                      [&](const DisplayProfile& p) { return p.id == entry.profileId; });
    return entry.timeString() + QStringLiteral(" → ") + (profile != profiles.cend() ? profile->name : QStringLiteral("Unknown"));
}

QString scheduleSubtitle(const DisplayScheduleEntry& entry) {
    return entry.displayName.isEmpty() ? QStringLiteral("All displays") : entry.displayName;
}

// A random UUID in upper case, without braces.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

namespace {

// Overwrites the first item with the same id, so it keeps its place in the list. When there is
// none, the list is left as it was and the result is false.
template <class T> bool replaceFirst(QList<T>& list, const T& saved) {
    const auto at = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == saved.id; });
    if (at == list.end()) return false;
    *at = saved;
    return true;
}

// Removes each item with this id; an unknown id changes nothing.
template <class T> void removeAll(QList<T>& list, const QString& id) {
    list.removeIf([&](const T& item) { return item.id == id; });
}

} // namespace

void appendProfile(BetterDisplayConfig& section, const DisplayProfile& profile) { section.profiles.append(profile); }
bool replaceProfile(BetterDisplayConfig& section, const DisplayProfile& saved) { return replaceFirst(section.profiles, saved); }
void removeProfile(BetterDisplayConfig& section, const QString& id) { removeAll(section.profiles, id); }
// Compares the profile an entry points to, not the entry's own id, so removeAll() does not fit
// here.
void removeEntriesOfProfile(BetterDisplayConfig& section, const QString& profileId) {
    section.schedules.removeIf([&](const DisplayScheduleEntry& e) { return e.profileId == profileId; });
}

void appendEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& entry) { section.schedules.append(entry); }
bool replaceEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& saved) { return replaceFirst(section.schedules, saved); }
void removeEntry(BetterDisplayConfig& section, const QString& id) { removeAll(section.schedules, id); }

// True means the entry exists, even if it already had this value.
bool setEntryEnabled(BetterDisplayConfig& section, const QString& id, bool enabled) {
    const auto at = std::find_if(section.schedules.begin(), section.schedules.end(),
                                 [&](const DisplayScheduleEntry& e) { return e.id == id; });
    if (at == section.schedules.end()) return false;
    at->isEnabled = enabled;
    return true;
}

} // namespace BetterDisplayPaneModel
