/*
 * Builds the tray's Tasks entry afresh on each call, as a parent whose submenu entries carry an
 * action name; nothing is kept between calls.
 */
#include "TaskIntegration/TaskTray.h"

namespace TaskTray {

MenuEntry item(bool showOverlay) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Tasks"), {});
    MenuEntry indicator = MenuEntry::item(QStringLiteral("Show Task Indicator"), QStringLiteral("toggleTaskIndicator"));
    // Must be set before the submenu is assembled below, which takes a copy of the entry.
    indicator.checked = showOverlay;
    parent.submenu = {indicator,
                      MenuEntry::item(QStringLiteral("Add Task..."), QStringLiteral("openCommandPalette")),
                      MenuEntry::item(QStringLiteral("View Today's Tasks..."), QStringLiteral("showTodayTasks")),
                      MenuEntry::separator(),
                      MenuEntry::item(QStringLiteral("Task Settings..."), QStringLiteral("showTaskSettings"))};
    return parent;
}

} // namespace TaskTray
