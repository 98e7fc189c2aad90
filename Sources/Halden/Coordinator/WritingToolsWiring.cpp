#include "Halden/Coordinator/WritingToolsWiring.h"

#include "WritingTools/TextCleanupModule.h"

namespace WritingToolsWiring {

ModuleHooks textCleanupHooks() {
    ModuleHooks h;
    h.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<TextCleanupModule>(); };
    return h;
}

} // namespace WritingToolsWiring
