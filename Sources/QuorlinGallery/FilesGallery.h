#pragma once

#include "Gallery.h"

// The File Manager pane in the gallery: folder shortcuts, the open "Advanced" part with filters, excluded folders
// and a search index card mid-rebuild with one root open; and the new-filter sheet.
QList<GallerySection> filesGallerySections();
