#pragma once

#include "Platform/ActiveWindowInfo.h"
#include "Platform/ApplicationCatalogue.h"

// Terminal windows get neither Ctrl+C (it interrupts their job) nor Ctrl+V: their selection is the primary
// selection and they paste with Shift+Insert.
namespace Terminals {

// A known terminal's window class (either part, any case), or a window of an installed application whose
// desktop entry lists the TerminalEmulator category (matched as the launcher matches windows).
bool isTerminalAmong(const ActiveWindow& window, const QList<InstalledApplication>& applications);
// The same with the applications of the registered catalogue (none without one). Not overloaded: callers pass it
// as a function.
bool isTerminal(const ActiveWindow& window);

} // namespace Terminals
