#pragma once

#include "Gallery.h"

// The application's windows and panels, for the gallery's list of sections.
QList<GallerySection> shellGallerySections();
