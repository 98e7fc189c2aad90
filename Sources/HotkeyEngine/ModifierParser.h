#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

// Keyboard event flags to side-specific modifiers. A side flag counts without its family flag; a family flag
// without a side counts as the left key. Caps Lock and the other flags are ignored.
namespace ModifierParser {
ModifierSet parse(quint64 flags);
}
