/*
 * Tells whether a window is a known terminal by looking up both lower-cased parts of its class in
 * a fixed lower-case list.
 */
#include "AITextProcessing/Terminals.h"

#include <QStringList>

namespace Terminals {

bool isTerminal(const ActiveWindow& window) {
    static const QStringList classes{"xterm", "urxvt", "kitty", "alacritty", "gnome-terminal", "konsole",
                                     "xfce4-terminal", "tilix", "terminator", "st-256color", "org.wezfurlong.wezterm"};
    return classes.contains(window.classInstance.toLower()) || classes.contains(window.className.toLower());
}

} // namespace Terminals
