#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The WhatsApp row: its section switches it; it fills the palette's WhatsApp mode, and a contact's row opens
// the chat in the WhatsApp application, or on WhatsApp's web page where no application takes its links.
namespace WhatsAppWiring {
ModuleRow row();
} // namespace WhatsAppWiring
