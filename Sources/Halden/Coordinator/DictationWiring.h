#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

#include "HaldenCore/Sections/TranscriptionConfig.h"

// The dictation module's row: made on the shared engine, given the AI provider resolver, the task
// list's dictation handler and the registry for its Escape binding; its section applied at start and on reloads,
// its bindings and key-release handlers registered again only when the section changed. In the tray it turns the
// icon red while it records and offers to stop.
namespace DictationWiring {

ModuleRow row();
// The tray's "Stop Dictation", shown above the permission prompt while a dictation records.
MenuEntry stopItem();
// The section as a reload compares it: without the pending engine and model imports.
TranscriptionConfig comparable(TranscriptionConfig section);

} // namespace DictationWiring
