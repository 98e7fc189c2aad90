#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>
#include <QtGlobal>

// Types text into the focused window as synthetic key presses, whatever the keyboard layout: a line break is
// Return, a tab is Tab, every other character is typed as its own symbol. Modifiers the user still holds are
// lifted first, so they do not change the keys. Main thread.
class TextTyper {
public:
    virtual ~TextTyper() = default;

    // Types one character (a grapheme cluster); "\r\n" is one Return.
    virtual Result<void, PlatformError> type(const QString& character) = 0;
    // One press and release of Backspace.
    virtual Result<void, PlatformError> backspace() = 0;
    // Ends a run of typing: whatever the typer changed on the keyboard is put back (soon after, once the target
    // has read the last keys).
    virtual void finish() = 0;
    // The modifier bits held down on the keyboard now (Shift, Control, Alt, Super; locks not counted).
    virtual Result<quint16, PlatformError> heldModifiers() = 0;
};
