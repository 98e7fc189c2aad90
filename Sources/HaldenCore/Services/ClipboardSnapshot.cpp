/*
 * Saves the clipboard's contents and puts them back, and finds readable text on a clipboard that
 * may hold only rich text.
 */
#include "HaldenCore/Services/ClipboardSnapshot.h"

#include "HaldenCore/Core/RTFText.h"

ClipboardSnapshot ClipboardSnapshot::capture(Pasteboard& pasteboard) { return {pasteboard.contents()}; }

void ClipboardSnapshot::restore(Pasteboard& pasteboard) const {
    if (item.isEmpty()) return;
    pasteboard.setContents(item);
}

void ClipboardSnapshot::replace(Pasteboard& pasteboard) const { pasteboard.setContents(item); }

QString pasteboardText(Pasteboard& pasteboard) {
    const QString text = pasteboard.plainText();
    if (!text.isEmpty()) return text;
    for (const auto& [type, bytes] : pasteboard.contents())
        if (type == QLatin1String("text/rtf") || type == QLatin1String("application/rtf")) {
            const QString rich = RTFText::plainText(bytes);
            // Rich text that yields no characters does not end the search; a later entry of either
            // RTF type can still supply the text.
            if (!rich.isEmpty()) return rich;
        }
    return {};
}
