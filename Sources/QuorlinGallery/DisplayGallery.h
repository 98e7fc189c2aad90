#pragma once

#include "Gallery.h"

// The BetterDisplay pane (display control found, and not found with its hint) and its two editor pages.
QList<GallerySection> displayGallerySections();
