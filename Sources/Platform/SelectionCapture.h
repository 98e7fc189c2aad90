#pragma once

#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Reads the text selected in the focused window for an action started by a global shortcut. An ordinary window
// gets an exact Ctrl+C once the shortcut's keys are up (held modifiers lifted, so the target sees a plain Ctrl+C)
// and the clipboard is watched for its copy. A terminal gets no Ctrl+C (it would interrupt its job): its
// selection is the primary selection, read when the terminal owns it. Main thread.
namespace SelectionCapture {

struct Services {
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<KeyPoster> keyPoster;       // none: nothing is copied
    std::shared_ptr<ActiveWindowInfo> windows;  // none: every window is an ordinary one
    std::function<bool(const ActiveWindow&)> isTerminal;
    int copyWaitMs = 500;
    int copyPollMs = 20;
};

struct Capture {
    std::optional<quint64> targetWindow; // the focused window when the capture started
    bool targetIsTerminal = false;
    qint64 changeCountBefore = 0;        // the clipboard's change count before the copy
    bool copied = false;                 // the clipboard changed after the Ctrl+C
    QString primaryText;                 // a terminal's selection; empty when it owns none
    QString savedPrimary;                // the primary selection as it was, to give back after a paste
    std::optional<PlatformError> copyFailure; // the Ctrl+C could not be posted (nothing was waited for)
};

// Standard key codes and modifier bits of the copy and the paste.
inline constexpr quint16 keyC = 8;
inline constexpr quint16 keyV = 9;
inline constexpr quint16 keyInsert = 114;
inline constexpr quint16 controlBits = 0x01;
inline constexpr quint16 shiftBits = 0x04;

// Starts the capture; `done` runs later from the event loop (never inside this call), and not once `context`
// is gone.
void capture(const Services& services, QObject* context, std::function<void(const Capture&)> done);

// Pastes the clipboard's text where a capture took the selection: its window is brought back first (at most
// `activationWaitMs`), a terminal gets the text as the primary selection and Shift+Insert, any other window an
// exact Ctrl+V. Without a key poster only the window comes back.
Result<void, PlatformError> paste(const Services& services, const Capture& target, int activationWaitMs);

} // namespace SelectionCapture
