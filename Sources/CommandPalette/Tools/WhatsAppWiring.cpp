/*
 * Describes the WhatsApp module to the shell: how it is made, switched, connected and how its
 * actions run. Connecting installs the search mode in the palette's view model, and routing turns
 * a contact row's action id back into a phone number and opens a link for it.
 */
#include "CommandPalette/Tools/WhatsAppWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Tools/WhatsAppModule.h"
#include "CommandPalette/Tools/WhatsAppPaletteMode.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Palette/ActionPayload.h"

#include <QUrl>

namespace WhatsAppWiring {

ModuleRow row() {
    ModuleRow r{QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), ModuleRow::EnabledSource::section, QStringLiteral("whatsapp")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<WhatsAppModule>(); };
    // Switched on by a reload it is activated; switched off it only stops offering its rows.
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        // Read before setEnabled() changes it, so a reload that leaves the section on does not
        // activate the module again.
        const bool was = m->isEnabled();
        const bool now = shell.configuration().whatsapp.enabled;
        m->setEnabled(now);
        if (!was && now) m->activate();
    };
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>&) {
        // Without a palette module the cast gives null and no mode is installed.
        if (auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId)))
            WhatsAppPaletteMode::install(palette->viewModel());
    };
    r.route = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>&, const QString& actionId) {
        const auto phone = ActionPayload::after(actionId, WhatsAppModule::openActionPrefix);
        // An action id without the prefix is not a contact row and is ignored.
        if (!phone) return;
        const QUrl app = WhatsAppModule::appURL(*phone);
        if (!app.isValid()) return;
        // The application link is used only when the system has a handler for its scheme;
        // otherwise the web page opens with the same number.
        if (shell.hasSchemeHandler(app.scheme())) shell.openURL(app);
        else shell.openURL(WhatsAppModule::webURL(*phone));
    };
    return r;
}

} // namespace WhatsAppWiring
