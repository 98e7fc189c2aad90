#pragma once

#include "Gallery.h"

// The application panes in the gallery: the Applications pane with its edit sheet, the app picker, and the
// Clipboard pane with "Advanced" open; icons from the installed theme through a sample workspace.
QList<GallerySection> appsGallerySections();
