#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QString>

// The one sentence that explains a global shortcut that could not be taken: the combination, who keeps it when
// that is known, and where to choose another.
namespace ShortcutProblemText {

enum class Cause { heldElsewhere, usedByDesktop };

// "Toggle Command Palette shortcut Alt+Space won't work: openbox uses it for the window menu; choose another in
// Settings > General." `currentDesktop` as DesktopShortcuts::runningDesktops gives it.
QString sentence(const ShortcutBinding& binding, Cause cause, const QString& currentDesktop);

// Where the binding is changed: "Settings > General" for the palette and settings shortcuts, else the Shortcuts pane.
QString whereToChange(const QString& bindingId);

} // namespace ShortcutProblemText
