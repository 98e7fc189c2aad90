#pragma once

#include "HaldenCore/Sections/ModesConfig.h"

#include <QString>
#include <QUuid>

#include <optional>

// The Modes pane's rules over the "modes" section: the list's summaries, add, save, delete and the default
// mouse profile. The pane assigns every change back as a whole configuration.
namespace ModesPaneModel {

// The line under a mode's name: its layer, "Profile n" while the mouse integration is on, and its apps' names,
// joined by " · "; "Does nothing yet" when none of them is there.
QString summary(const AppMode& mode, bool mouseEnabled);
// What "Add Mode" opens: a fresh id and nothing else.
AppMode newMode();
// Puts the mode in the place of the first mode with its id, or appends it when there is none.
void save(ModesConfig& modes, const AppMode& mode);
// Removes every mode with this id (taken by value: it may name a mode of the list).
void remove(ModesConfig& modes, QUuid id);
// The footer under the default-profile picker.
QString defaultProfileFooter(bool hasMice);

inline constexpr auto emptyTitle = "No Modes Yet";
inline constexpr auto emptySubtitle = "Add one to switch layers and mouse profiles per app.";
inline constexpr auto footer = "A mode turns on while one of its apps is in front, or when you switch to its keyboard layer.";

} // namespace ModesPaneModel
