#pragma once

#include "Gallery.h"

// The command palette's views in their states, for the gallery's list of sections.
QList<GallerySection> paletteGallerySections();
