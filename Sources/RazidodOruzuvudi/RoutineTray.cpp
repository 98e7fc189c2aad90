/*
 * Builds the tray submenu in two steps: item() lays out the entries from a plain snapshot, naming
 * what each does by an action string, and attach() then walks the tree and turns those strings
 * into callbacks. liveItem() joins the two for a running module. Pause choices are linked by
 * position alone, so pauseTitles() and RoutinePauses::allCases() must keep the same order.
 */
#include "RazidodOruzuvudi/RoutineTray.h"

#include "RazidodOruzuvudi/RoutineModule.h"
#include "RazidodOruzuvudi/RoutinePause.h"

namespace RoutineTray {

MenuEntry item(const State& state) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Routine"), {});
    MenuEntry status = MenuEntry::item(state.statusLine, {});
    status.enabled = false;
    parent.submenu = {status, MenuEntry::separator(),
                      MenuEntry::item(QStringLiteral("Take Break Now"), QStringLiteral("takeRoutineBreak"))};
    if (state.isPaused) {
        parent.submenu.append(MenuEntry::item(QStringLiteral("Resume"), QStringLiteral("resumeRoutine")));
    } else {
        MenuEntry pause = MenuEntry::item(QStringLiteral("Pause\u2026"), {});
        for (int i = 0; i < pauseTitles().size(); ++i) {
            MenuEntry choice = MenuEntry::item(pauseTitles()[i], QStringLiteral("pauseRoutine"));
            // The choices share one action, so the tag is what tells them apart later: "3 Hours"
            // gets 1.
            choice.tag = i;
            pause.submenu.append(choice);
        }
        parent.submenu.append(pause);
    }
    parent.submenu.append(MenuEntry::separator());
    MenuEntry summary = MenuEntry::item(state.todaySummary, {});
    summary.enabled = false;
    parent.submenu.append(summary);
    parent.submenu.append(MenuEntry::item(QStringLiteral("Routine Settings..."), QStringLiteral("showRoutineSettings")));
    return parent;
}

State state(const RoutineModule& module) { return State{module.statusLine(), module.isPaused(), module.todaySummary()}; }

namespace {

// Recurses first, to reach the choices nested under the pause entry. An entry whose action matches
// no name here keeps its `perform` as it was, so a new action string in item() needs a branch here
// too.
void attach(MenuEntry& entry, const std::weak_ptr<RoutineModule>& weak, const std::function<void()>& showSettings) {
    for (MenuEntry& child : entry.submenu) attach(child, weak, showSettings);
    const QString& a = entry.action;
    if (a == QLatin1String("takeRoutineBreak")) {
        // Held weakly, so that a menu does not keep the module alive; once it is gone, a click
        // does nothing.
        entry.perform = [weak] {
            if (const auto m = weak.lock()) m->takeBreakNow();
        };
    } else if (a == QLatin1String("pauseRoutine")) {
        const int tag = entry.tag;
        entry.perform = [weak, tag] {
            const QList<RoutinePause>& pauses = RoutinePauses::allCases();
            // A tag outside the list is ignored instead of being used as an index.
            if (const auto m = weak.lock(); m && tag >= 0 && tag < pauses.size()) m->requestPause(pauses[tag]);
        };
    } else if (a == QLatin1String("resumeRoutine")) {
        entry.perform = [weak] {
            if (const auto m = weak.lock()) m->resume();
        };
    } else if (a == QLatin1String("showRoutineSettings")) {
        entry.perform = showSettings;
    }
}

} // namespace

MenuEntry liveItem(const std::shared_ptr<RoutineModule>& module, std::function<void()> showSettings) {
    // The texts and the Pause or Resume choice are fixed at this call; a later change of the
    // module shows only in a newly built item.
    MenuEntry entry = item(state(*module));
    attach(entry, module, showSettings);
    return entry;
}

const QStringList& pauseTitles() {
    static const QStringList titles{QStringLiteral("1 Hour"), QStringLiteral("3 Hours"), QStringLiteral("Rest of Today")};
    return titles;
}

} // namespace RoutineTray
