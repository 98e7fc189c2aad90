#include "ClipboardManager/ClipboardWiring.h"

#include "ClipboardManager/ClipboardManagerModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace ClipboardWiring {

namespace {

std::shared_ptr<ClipboardManagerModule> clipboard(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<ClipboardManagerModule>(m);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = clipboard(m)) module->apply(shell.configuration().clipboard);
}

// The module's enabled flag is read at start only; a change of the other fields reaches it here.
void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = clipboard(m);
    if (!module) return;
    const ClipboardConfig section = shell.configuration().clipboard;
    if (section != module->config()) module->apply(section);
}

} // namespace

ModuleRow row() {
    ModuleRow r{ClipboardManagerModule::moduleId, QStringLiteral("Clipboard Manager"), ModuleRow::EnabledSource::section,
                QStringLiteral("clipboard")};
    r.make = []() -> std::shared_ptr<HaldenModule> {
        return std::make_shared<ClipboardManagerModule>(ClipboardManagerModule::Services::standard());
    };
    r.configure = configure;
    r.reload = reload;
    return r;
}

} // namespace ClipboardWiring
