#pragma once

#include "Gallery.h"

// The feedback kit in the gallery: the review list of feedback pull requests against a sample server on this
// machine, and the toolbar with its send panel open.
QList<GallerySection> feedbackGallerySections();
