#pragma once

#include <QString>

// Notes as rich text with inline Markdown only: *emphasis*, **strong**, `code` and [text](url). Everything else
// (headings, lists, quotes) stays literal text; all text is escaped. A link becomes clickable only when
// `TaskLinks::isOpenable` allows its address; other links show their text alone.
QString renderNotesMarkdown(const QString& notes);
