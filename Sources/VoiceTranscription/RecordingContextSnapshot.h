#pragma once

#include <QString>

#include <optional>

// Which pieces of screen context a dictation profile captures at recording start.
struct TranscriptionContextOptions {
    bool windowInfo = false;   // application, window title, focused field text
    bool selectedText = false; // the focused element's selection
    bool clipboard = false;    // the clipboard's plain text
    bool screenOCR = false;    // text recognised in a picture of the focused window

    bool anyEnabled() const { return windowInfo || selectedText || clipboard || screenOCR; }
    bool operator==(const TranscriptionContextOptions&) const = default;
};

// The screen context of one dictation; every piece may be absent.
struct RecordingContextSnapshot {
    std::optional<QString> appName;
    std::optional<QString> bundleId;
    std::optional<QString> windowTitle;
    std::optional<QString> selectedText;
    std::optional<QString> focusedElementText;
    std::optional<QString> clipboardText;
    std::optional<QString> screenText;

    bool operator==(const RecordingContextSnapshot&) const = default;
};
