/*
 * Decides whether a window belongs to a terminal, first by a fixed list of window classes, then by
 * matching it against installed applications that declare themselves terminal emulators.
 */
#include "Platform/Terminals.h"

#include "Platform/PlatformRegistry.h"

#include <QStringList>

namespace Terminals {

namespace {
bool hasKnownClass(const ActiveWindow& window) {
    // Entries must stay lower case, because the window's class is lowered before the exact
    // comparison: "XTerm" matches as "xterm".
    static const QStringList classes{"xterm", "urxvt", "kitty", "alacritty", "gnome-terminal", "konsole",
                                     "xfce4-terminal", "tilix", "terminator", "st-256color", "org.wezfurlong.wezterm"};
    return classes.contains(window.classInstance.toLower()) || classes.contains(window.className.toLower());
}
} // namespace

bool isTerminalAmong(const ActiveWindow& window, const QList<InstalledApplication>& applications) {
    if (hasKnownClass(window)) return true;
    const ClientWindow client{window.id, window.applicationId, window.classInstance, window.className};
    for (const InstalledApplication& app : applications)
        if (app.categories.contains(QLatin1String("TerminalEmulator")) && windowBelongsTo(client, app)) return true;
    return false;
}

bool isTerminal(const ActiveWindow& window) {
    // Tested before the catalogue lookup, so a known terminal is recognised even when no catalogue
    // is registered.
    if (hasKnownClass(window)) return true;
    const auto catalogue = PlatformRegistry::shared().get<ApplicationCatalogue>();
    return catalogue && isTerminalAmong(window, catalogue->applications());
}

} // namespace Terminals
