/*
 * Builds the table row through which the shell creates, configures, reloads and drives the
 * Obsidian module. The row's callbacks receive the module as its base type and cast it back, doing
 * nothing when the cast fails. The module gets its link opener and clipboard access as injected
 * functions, and the same module object serves as the vault behind the palette mode.
 */
#include "CommandPalette/Tools/ObsidianWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianPaletteMode.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace ObsidianWiring {

namespace {

// Gives null for a null pointer or a module of another type, so callers test the result before
// use.
std::shared_ptr<ObsidianModule> obsidian(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<ObsidianModule>(m);
}

// Links go to the desktop's handler; they count as opened only when an application took them.
bool openLink(const QUrl& url) {
    // A registered workspace decides the outcome alone: if it fails to open the link, the desktop
    // services are not tried as well. They serve only when no workspace is registered.
    if (auto workspace = PlatformRegistry::shared().get<Workspace>()) return workspace->open(url).has_value();
    return QDesktopServices::openUrl(url);
}

std::shared_ptr<HaldenModule> make() {
    ObsidianModule::Dependencies deps;
    deps.openURL = openLink;
    deps.copyText = [](const QString& text) {
        // The clipboard pointer is tested because there may be none to write to; the text is then
        // dropped.
        if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    return std::make_shared<ObsidianModule>(deps);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = obsidian(m)) module->apply(shell.configuration().obsidian);
}

// The module's enabled flag is read at start only; a change of the other fields reaches it here.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = obsidian(m);
    if (!module) return;
    const ObsidianConfig section = shell.configuration().obsidian;
    // Applies the section only when it differs from what the module holds, so changes elsewhere in
    // the configuration do not disturb it.
    if (section != module->config()) module->apply(section);
}

} // namespace

ModuleRow row() {
    ModuleRow r{ObsidianModule::moduleId, QStringLiteral("Obsidian"), ModuleRow::EnabledSource::section, QStringLiteral("obsidian")};
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
        // Both modules must be present. The palette mode is given shared ownership of the Obsidian
        // module, which therefore lives at least as long as the mode does.
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m); palette && obsidian)
            ObsidianPaletteMode::install(palette->viewModel(), obsidian);
    };
    r.make = make;
    r.configure = configure;
    r.reload = reload;
    r.route = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
        // The action id is passed on unchanged; the module itself interprets it.
        if (const auto obsidian = std::dynamic_pointer_cast<ObsidianModule>(m)) obsidian->executeAction(actionId);
    };
    return r;
}

} // namespace ObsidianWiring
