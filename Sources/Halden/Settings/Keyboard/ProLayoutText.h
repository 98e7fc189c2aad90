#pragma once

#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QString>

// The Try Pro page's description of a Pro layout, read from the layout itself so that it always says what the
// shipped preset does.
namespace ProLayoutText {

// "Hold A S D F for Super, Alt, Ctrl and Shift, and J K L ; for Shift, Ctrl, Alt and Super; tap them to type. …"
QString homeRowModifiers(const KanataLayout& layout);
// "Hold Caps Lock for Navigation, Tab for Mouse … In Navigation, V switches to Vim and G to Gaming."
QString moreLayers(const KanataLayout& layout);

} // namespace ProLayoutText
