/*
 * Describes the display module to the shell as a row of functions that make it, connect it,
 * configure it, reload it, route its actions and fill its tray block. The shell hands the module
 * over as a general HaldenModule, and the functions that need more cast it back. Settings flow one
 * way: configure stores the section, and reload passes on a changed one and starts or stops the
 * module to match. Closures kept beyond a call hold the shell by reference, guarded by its
 * lifetime object.
 */
#include "BetterDisplayIntegration/BetterDisplayWiring.h"

#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "BetterDisplayIntegration/BetterDisplayTray.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>

namespace BetterDisplayWiring {

namespace {

// Null when the module is missing or of another type; the callers test for that.
std::shared_ptr<BetterDisplayModule> display(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<BetterDisplayModule>(m);
}

void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = display(m);
    if (!module) return;
    // Becomes null when the shell's lifetime object is destroyed, after which the callback no
    // longer touches the captured reference.
    QPointer<QObject> alive(shell.lifetime());
    module->onItemsChanged = [alive, &shell] {
        if (alive) shell.notifyPaletteItemsChanged();
    };
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = display(m)) module->apply(shell.configuration().betterDisplay); // activated later
}

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = display(m);
    if (!module) return;
    const BetterDisplayConfig section = shell.configuration().betterDisplay;
    // Changes elsewhere in the configuration end here. Without this test each of them would
    // restart the scheduler and apply the current entry again.
    if (section == module->config()) return;
    module->apply(section);
    // Read before setEnabled overwrites it, so that deactivation runs only on the step from on to
    // off.
    const bool was = module->isEnabled();
    module->setEnabled(section.enabled);
    if (section.enabled) module->reloadConfig();
    else if (was) module->deactivate();
    shell.notifyPaletteItemsChanged();
}

} // namespace

ModuleRow row() {
    ModuleRow r{BetterDisplayModule::moduleId, QStringLiteral("Display"), ModuleRow::EnabledSource::section,
                QStringLiteral("betterDisplay")};
    r.make = [] { return std::make_shared<BetterDisplayModule>(); };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    // Without anything to apply here the display module offers no rows: its mode says so, and where to look why.
    r.paletteRows = ModuleRow::PaletteRows{
        BetterDisplayConfig::paletteEntry().modeKey,
        settingsHintRow(QStringLiteral("betterDisplay.nothingToApply"), QStringLiteral("No display profiles to apply here"),
                        QStringLiteral("Open Settings → Display to see what can be controlled and to add profiles"),
                        QStringLiteral("display")),
        QStringLiteral("display profile")};
    // Puts back the module prefix that handleShortcut expects: "resumeAutomations" arrives as
    // "betterDisplay.resumeAutomations".
    r.route = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
        m->handleShortcut(BetterDisplayModule::moduleId + QLatin1Char('.') + actionId);
    };
    // While the module and its section are on, even before the module hears of a change of the section.
    r.trayEntries = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) -> QList<MenuEntry> {
        const auto module = display(m);
        const BetterDisplayConfig section = shell.configuration().betterDisplay;
        if (!module || !module->isEnabled() || !section.enabled) return {};
        // The menu entry keeps the settings closure, so it needs the same guard as onItemsChanged.
        QPointer<QObject> alive(shell.lifetime());
        return {BetterDisplayTray::liveItem(module, section, [alive, &shell] {
            if (alive) shell.showSettings(QStringLiteral("betterDisplay"));
        })};
    };
    return r;
}

} // namespace BetterDisplayWiring
