/*
 * Ties the task module to the shell through the callbacks of one ModuleRow. configure and reload
 * hand the module the tasks section of the shell's configuration, and trayEntries builds the menu
 * from that same section. Modules arrive as the general HaldenModule type, so each callback casts
 * first and does nothing for another type.
 */
#include "TaskIntegration/TaskIntegrationWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "TaskIntegration/TaskIntegrationModule.h"
#include "TaskIntegration/TaskTray.h"

#include <QPointer>

namespace TaskIntegrationWiring {

namespace {

std::shared_ptr<TaskIntegrationModule> tasks(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<TaskIntegrationModule>(m);
}

// While the module and its section are on, each entry doing its part through the shell or the module.
QList<MenuEntry> trayEntries(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = tasks(m);
    const TaskIntegrationConfig section = shell.configuration().tasks;
    if (!module || !module->isEnabled() || !section.enabled) return {};
    MenuEntry entry = TaskTray::item(section.showOverlay);
    // The actions may run after the shell or the module is gone. `alive` guards the plain
    // reference to the shell, and the weak pointer keeps a menu entry from holding the module in
    // memory.
    QPointer<QObject> alive(shell.lifetime());
    std::weak_ptr<TaskIntegrationModule> weak = module;
    for (MenuEntry& child : entry.submenu) {
        const QString& a = child.action;
        if (a == QLatin1String("toggleTaskIndicator")) {
            child.perform = [alive, &shell] {
                // Flips the value found when the entry is chosen, not the one the menu was built
                // with.
                if (alive) shell.updateConfiguration([](HaldenConfig& c) { c.tasks.showOverlay = !c.tasks.showOverlay; });
            };
        } else if (a == QLatin1String("openCommandPalette")) {
            child.perform = [alive, &shell] {
                if (alive) shell.showCommandPalette();
            };
        } else if (a == QLatin1String("showTodayTasks")) {
            child.perform = [weak] {
                if (const auto t = weak.lock()) t->showTodayTasks();
            };
        } else if (a == QLatin1String("showTaskSettings")) {
            child.perform = [alive, &shell] {
                if (alive) shell.showSettings(QStringLiteral("tasks"));
            };
        }
    }
    return {entry};
}

} // namespace

ModuleRow row() {
    ModuleRow r{TaskIntegrationModule::moduleId, QStringLiteral("Tasks"), ModuleRow::EnabledSource::section,
                QStringLiteral("tasks")};
    // apply() only stores the section here, because the module is not active yet.
    r.configure = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        if (const auto module = tasks(m)) module->apply(shell.configuration().tasks); // activated later
    };
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        if (const auto module = tasks(m)) applyChangedSection(*module, shell.configuration().tasks);
    };
    r.trayEntries = trayEntries;
    return r;
}

} // namespace TaskIntegrationWiring
