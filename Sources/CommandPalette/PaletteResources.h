#pragma once

#include "HaldenCore/Sections/WebSearchConfig.h"

#include <QPixmap>
#include <QString>

#include <optional>

// The palette's own files, compiled in as Qt resources under ":/CommandPalette": the icons of the built-in
// web-search sites, looked up by trigger word.
namespace PaletteResources {
// The resource path of a built-in icon ("google" → ":/CommandPalette/WebSearchIcons/google.svg"); none for a
// trigger not in the table (exact, case-sensitive).
std::optional<QString> webSearchIconPath(const QString& trigger);
// The built-in icon for a trigger at `size` device-independent pixels; none when there is none.
std::optional<QPixmap> webSearchIconByTrigger(const QString& trigger, int size = 30, qreal devicePixelRatio = 1.0);
// A configured site's image: its own image file when it loads, else its trigger's built-in icon.
std::optional<QPixmap> webSearchSiteImage(const WebSearchSite& site, int size = 30, qreal devicePixelRatio = 1.0);
} // namespace PaletteResources
