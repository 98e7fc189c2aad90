#pragma once

#include "HaldenCore/Palette/CommandItem.h"

#include <QByteArray>
#include <QMimeData>

#include <functional>
#include <memory>
#include <optional>

// Row actions of clipboard history entries in the palette.
namespace ClipboardActions {

using FullImageDataProvider = std::function<std::optional<QByteArray>(const QString& entryId)>;

// What copying a clipboard row puts on the clipboard: the full image bytes (from the provider for the row's
// "entryId", else its preview) under their own image type plus the decoded image; otherwise the title as text.
std::unique_ptr<QMimeData> clipboardData(const CommandItem& item, const FullImageDataProvider& provider);
void copyToClipboard(const CommandItem& item, const FullImageDataProvider& provider);
// The MIME type of encoded image bytes ("image/png", "image/jpeg", ...); empty when they are no image.
QString imageMimeType(const QByteArray& bytes);

} // namespace ClipboardActions
