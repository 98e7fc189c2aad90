/*
 * Builds the module rows for the system settings and the shortcuts. Both use one connect step that
 * tells the shell when a module's items have loaded, so the palette does not stay with the list it
 * gathered before. The shortcuts row also follows its configuration section on reload.
 */
#include "CommandPalette/Tools/ToolsWiring.h"

#include "CommandPalette/Tools/ShortcutsModule.h"
#include "CommandPalette/Tools/SystemSettingsModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>

namespace ToolsWiring {

namespace {

// Makes the connect step for any module type with an onItemsLoaded callback. The callback may fire
// after the shell has gone, hence the check of `alive` before the captured reference is used.
template <class Module> ModuleRow::Step gatherAgainOnceLoaded() {
    return [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const auto module = std::dynamic_pointer_cast<Module>(m);
        if (!module) return;
        QPointer<QObject> alive(shell.lifetime());
        module->onItemsLoaded = [alive, &shell] {
            if (alive) shell.notifyPaletteItemsChanged();
        };
    };
}

} // namespace

ModuleRow systemSettingsRow() {
    ModuleRow r{SystemSettingsModule::moduleId, QStringLiteral("Settings"), ModuleRow::EnabledSource::keepsOwn};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<SystemSettingsModule>(); };
    r.connect = gatherAgainOnceLoaded<SystemSettingsModule>();
    return r;
}

ModuleRow shortcutsRow() {
    ModuleRow r{ShortcutsModule::moduleId, QStringLiteral("Shortcuts"), ModuleRow::EnabledSource::section,
                QStringLiteral("shortcuts")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<ShortcutsModule>(); };
    r.connect = gatherAgainOnceLoaded<ShortcutsModule>();
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        // The old flag is read before setEnabled() overwrites it, so activate() and deactivate()
        // run only on a change; a reload that leaves the flag alone calls neither.
        const bool was = m->isEnabled();
        const bool now = shell.configuration().shortcuts.enabled;
        m->setEnabled(now);
        if (!was && now) m->activate();
        if (was && !now) m->deactivate();
    };
    return r;
}

} // namespace ToolsWiring
