#pragma once

#include <QString>

namespace VododoziZer {

// The longest start of `text` made of whole characters (grapheme clusters) within `utf16` UTF-16 code units.
// A character is never split, so the result may be shorter than the limit; no ellipsis is added.
QString prefixUTF16(const QString& text, qsizetype utf16);

// `text` unchanged when it fits `limit` units, else its start within `limit` − 1 units followed by "…".
QString truncatedUTF16(const QString& text, qsizetype limit);

} // namespace VododoziZer
