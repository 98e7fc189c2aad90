/*
 * Builds the tray's display submenu in two passes. item() lays out entries from a plain snapshot
 * and marks them with an action name and, where needed, a profile id or a number of minutes;
 * attach() then walks the finished tree and turns those marks into closures. liveItem() takes the
 * snapshot from a module and runs both. The closures hold the module weakly and lock it only when
 * chosen, so a menu does not keep it alive.
 */
#include "BetterDisplayIntegration/BetterDisplayTray.h"

#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "HaldenCore/HUD/HaldenHUD.h"

namespace BetterDisplayTray {

// Layout only: no entry does anything until attach() has gone over it. Without profiles the apply
// submenu is left out, and with scheduling off so are the status and pause entries; the settings
// entry is always there.
MenuEntry item(const State& state) {
    MenuEntry parent = MenuEntry::item(QStringLiteral("Displays"), {});
    if (!state.profiles.isEmpty()) {
        MenuEntry apply = MenuEntry::item(QStringLiteral("Apply Profile"), {});
        for (const auto& [id, name] : state.profiles) {
            MenuEntry profile = MenuEntry::item(name, QStringLiteral("applyDisplayProfile"));
            // attach() reads the id from here, so two profiles with the same name still lead to
            // different ones.
            profile.representedObject = id;
            apply.submenu.append(profile);
        }
        parent.submenu.append(apply);
    }
    if (state.schedulingEnabled) {
        parent.submenu.append(MenuEntry::separator());
        MenuEntry status = MenuEntry::item(state.isPaused ? QStringLiteral("Scheduled Profile Changes: Paused")
                                                          : QStringLiteral("Scheduled Profile Changes: On"),
                                           {});
        // The status line cannot be chosen; its text and check mark only show the state.
        status.enabled = false;
        status.checked = !state.isPaused;
        parent.submenu.append(status);
        if (state.isPaused) {
            parent.submenu.append(MenuEntry::item(QStringLiteral("Resume Scheduled Changes"), QStringLiteral("resumeBetterDisplay")));
        } else {
            const QList<std::pair<QString, int>> pauses{{QStringLiteral("Pause for 30 Minutes"), 30},
                                                        {QStringLiteral("Pause for 1 Hour"), 60},
                                                        {QStringLiteral("Pause for 2 Hours"), 120},
                                                        {QStringLiteral("Pause Until Manually Resumed"), 0}};
            for (const auto& [title, minutes] : pauses) {
                MenuEntry pause = MenuEntry::item(title, QStringLiteral("pauseBetterDisplay"));
                // Carries the minutes to attach(). The 0 of the last choice reaches
                // pauseAutomations, which pauses until resumed for anything below 1.
                pause.tag = minutes;
                parent.submenu.append(pause);
            }
        }
    }
    parent.submenu.append(MenuEntry::separator());
    parent.submenu.append(MenuEntry::item(QStringLiteral("Display Settings..."), QStringLiteral("showDisplaySettings")));
    return parent;
}

namespace {

// Goes through the whole tree. Entries with an empty or unknown action, such as submenu parents,
// separators and the status line, get no closure. The action names must match those written in
// item().
void attach(MenuEntry& entry, const std::weak_ptr<BetterDisplayModule>& weak, HaldenHUD* hud,
            const std::function<void()>& showSettings) {
    for (MenuEntry& child : entry.submenu) attach(child, weak, hud, showSettings);
    const QString& a = entry.action;
    if (a == QLatin1String("applyDisplayProfile")) {
        // Copied out because the closure is kept for later, while `entry` is only a reference for
        // this call.
        const QString id = entry.representedObject.toString();
        entry.perform = [weak, id] {
            if (const auto m = weak.lock()) m->handleShortcut(QStringLiteral("betterDisplay.apply.") + id);
        };
    } else if (a == QLatin1String("pauseBetterDisplay")) {
        const int minutes = entry.tag;
        entry.perform = [weak, hud, minutes] {
            if (const auto m = weak.lock()) m->pauseAutomations(minutes);
            // pauseAutomations shows nothing itself, so the confirmation is given here; applying a
            // profile needs none, as handleShortcut leads to its own message.
            hud->showSuccess(pauseConfirmation(minutes));
        };
    } else if (a == QLatin1String("resumeBetterDisplay")) {
        entry.perform = [weak, hud] {
            if (const auto m = weak.lock()) m->resumeAutomations();
            hud->showSuccess(QStringLiteral("Automations resumed"));
        };
    } else if (a == QLatin1String("showDisplaySettings")) {
        entry.perform = showSettings;
    }
}

} // namespace

MenuEntry liveItem(const std::shared_ptr<BetterDisplayModule>& module, const BetterDisplayConfig& section,
                   std::function<void()> showSettings) {
    State state;
    // The profiles the module holds, so each one listed is one it applies (a changed section reaches it a little later).
    for (const DisplayProfile& profile : module->config().profiles) state.profiles.append({profile.id, profile.name});
    // Scheduling is read from the section passed in, but the pause from the module, which is the
    // one that knows it.
    state.schedulingEnabled = section.schedulingEnabled;
    state.isPaused = module->isPaused();
    MenuEntry entry = item(state);
    attach(entry, module, &module->hud(), showSettings);
    return entry;
}

QString pauseConfirmation(int minutes) {
    // Has to come before the minutes, or 0 would read "Paused for 0min".
    if (minutes <= 0) return QStringLiteral("Paused until resumed");
    if (minutes < 60) return QStringLiteral("Paused for %1min").arg(minutes);
    return QStringLiteral("Paused for %1h").arg(minutes / 60);
}

} // namespace BetterDisplayTray
