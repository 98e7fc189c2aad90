#pragma once

#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "Platform/DisplayUtility.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The BetterDisplay pane's rules over plain values: the status line, profile summaries, schedule rows and the list
// edits. The pane reads the configuration, applies these and assigns it back.
namespace BetterDisplayPaneModel {

// What the last check found.
struct Status {
    bool isChecking = false;
    bool wasChecked = false;                         // a check has finished
    std::optional<DisplayUtility::Location> found;   // the display tool or the desktop's control; none: nothing
    std::optional<DisplayUtility::Reach> reach;      // what it can change, when known
    bool isProAvailable = false;                     // the display tool's edition
    bool isAvailable() const { return found.has_value(); }
};
// How much was found: a display tool or monitors to dim (`full`), only colour ramps or the desktop's switches
// (`partial`), nothing to control (`none`).
enum class Tone { full, partial, none };
Tone tone(const Status& status);
// What Quorlin found: "Display tool at /usr/local/bin/betterdisplaycli — Pro features available", "Found DDC/CI
// monitor DELL U2720Q, the backlight (intel_backlight) and color ramps", "Color ramps only (color temperature
// and gamma); no DDC/CI monitor or backlight for brightness", "Nothing to control: ...".
QString statusSubtitle(const Status& status);
// Whether the pane explains how to control monitors: while no display tool, monitor or backlight was found.
bool showsInstallHint(const Status& status);
// What the pane says under the status card then.
QString installHint();

// "Brightness 60% · 4500K · Night Light · Dark"; "No adjustments" when the profile sets none of the five shown.
QString profileSummary(const DisplayProfile& profile);
// "8:00 AM → Day"; "Unknown" when no profile has the entry's profile id.
QString scheduleTitle(const DisplayScheduleEntry& entry, const QList<DisplayProfile>& profiles);
// The entry's display name, or "All displays".
QString scheduleSubtitle(const DisplayScheduleEntry& entry);

// A fresh id: a UUID in its 36-character upper-case form.
QString newId();

void appendProfile(BetterDisplayConfig& section, const DisplayProfile& profile);
// Replaces the first profile with the saved one's id; false (nothing changed) when none has it any more.
bool replaceProfile(BetterDisplayConfig& section, const DisplayProfile& saved);
// Removes every profile with this id.
void removeProfile(BetterDisplayConfig& section, const QString& id);
// Removes every schedule entry that names this profile.
void removeEntriesOfProfile(BetterDisplayConfig& section, const QString& profileId);

void appendEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& entry);
bool replaceEntry(BetterDisplayConfig& section, const DisplayScheduleEntry& saved);
void removeEntry(BetterDisplayConfig& section, const QString& id);
// Sets the first entry with this id on or off; false when none has it.
bool setEntryEnabled(BetterDisplayConfig& section, const QString& id, bool enabled);

} // namespace BetterDisplayPaneModel
