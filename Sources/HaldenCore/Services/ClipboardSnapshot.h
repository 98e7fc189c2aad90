#pragma once

#include "Platform/Pasteboard.h"

#include <QString>

// The whole clipboard at one moment, to give the user's content back after an action used the clipboard.
struct ClipboardSnapshot {
    Pasteboard::Item item; // empty: the clipboard held nothing

    static ClipboardSnapshot capture(Pasteboard& pasteboard);
    // Writes every saved format back; an empty snapshot leaves the clipboard as it is.
    void restore(Pasteboard& pasteboard) const;
    // Makes the clipboard hold exactly the saved formats; an empty snapshot leaves it cleared.
    void replace(Pasteboard& pasteboard) const;
};

// The clipboard's plain text, else the plain text of its rich text ("text/rtf"), else empty.
QString pasteboardText(Pasteboard& pasteboard);
