#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The Downloads paste row: always present with its own flag; a download's copy actions put it (or its path) on the
// clipboard, every other action is a paste.
namespace DownloadsPasteWiring {
ModuleRow row();
} // namespace DownloadsPasteWiring
