#pragma once

#include "Platform/ActiveWindowInfo.h"

// Terminal windows get neither Ctrl+C (it interrupts their job) nor Ctrl+V: their selection is the primary
// selection and they paste with Shift+Insert. Known by either part of the window class, in any case.
namespace Terminals {

bool isTerminal(const ActiveWindow& window);

} // namespace Terminals
