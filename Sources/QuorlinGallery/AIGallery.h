#pragma once

#include "Gallery.h"

// The AI settings panes in the gallery: the AI Setup tab with connected providers, the Behavior and Actions tabs,
// the connect page waiting for a key, the edit page and the model picker's popover.
QList<GallerySection> aiGallerySections();
