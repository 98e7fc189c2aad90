#pragma once

#include "Halden/Coordinator/ModuleHooks.h"

// The writing tools in the coordinator: the text clean-up module on the platform's clipboard, key poster and
// windows with the stored rules, and the typing simulator, whose runs change the palette's items.
namespace WritingToolsWiring {

ModuleHooks textCleanupHooks();
ModuleHooks typingSimulatorHooks();

} // namespace WritingToolsWiring
