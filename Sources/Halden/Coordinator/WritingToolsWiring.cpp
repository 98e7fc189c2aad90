#include "Halden/Coordinator/WritingToolsWiring.h"

#include "Halden/Coordinator/ModuleCoordinator.h"
#include "WritingTools/TextCleanupModule.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QPointer>

namespace WritingToolsWiring {

ModuleHooks textCleanupHooks() {
    ModuleHooks h;
    h.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TextCleanupModule>(); };
    return h;
}

// The palette gathers the items again when a run starts or ends, so "Stop Typing" is there only while one runs.
ModuleHooks typingSimulatorHooks() {
    ModuleHooks h;
    h.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TypingSimulatorModule>(); };
    h.connect = [](ModuleCoordinator& coordinator, const std::shared_ptr<HaldenModule>& m) {
        const auto module = std::dynamic_pointer_cast<TypingSimulatorModule>(m);
        if (!module) return;
        QObject::connect(module.get(), &TypingSimulatorModule::isRunningChanged, &coordinator,
                         &ModuleCoordinator::paletteItemsChanged);
    };
    return h;
}

} // namespace WritingToolsWiring
