/*
 * Describes two modules to the shell as rows of callbacks: one makes the module, one lets it
 * follow its enabled flag when the configuration is reloaded. The typing simulator's row also
 * connects a signal, so that the shell hears when a run starts or ends.
 */
#include "WritingTools/WritingToolsWiring.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "WritingTools/TextCleanupModule.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QPointer>

namespace WritingToolsWiring {

ModuleRow textCleanupRow() {
    ModuleRow r{QStringLiteral("textCleanup"), QStringLiteral("Text Cleanup"), ModuleRow::EnabledSource::section,
                QStringLiteral("textCleanup")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TextCleanupModule>(); };
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        shell.followEnabledFlag(m, shell.configuration().textCleanup.enabled);
    };
    return r;
}

// The palette gathers the items again when a run starts or ends, so "Stop Typing" is there only while one runs.
ModuleRow typingSimulatorRow() {
    ModuleRow r{QStringLiteral("typingSimulator"), QStringLiteral("Typing Simulator"), ModuleRow::EnabledSource::section,
                QStringLiteral("typingSimulator")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TypingSimulatorModule>(); };
    r.connect = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        // The row hands over the base type, but the signal belongs to the concrete one; a module
        // of another type stays unconnected.
        const auto module = std::dynamic_pointer_cast<TypingSimulatorModule>(m);
        if (!module) return;
        QPointer<QObject> alive(shell.lifetime());
        // The lambda holds the shell by reference, so the connection ends with the shell's
        // lifetime object, and alive is checked before the reference is used.
        QObject::connect(module.get(), &TypingSimulatorModule::isRunningChanged, shell.lifetime(), [alive, &shell] {
            if (alive) shell.notifyPaletteItemsChanged();
        });
    };
    r.reload = [](ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
        shell.followEnabledFlag(m, shell.configuration().typingSimulator.enabled);
    };
    return r;
}

} // namespace WritingToolsWiring
