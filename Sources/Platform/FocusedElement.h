#pragma once

#include <QString>

#include <optional>

// What the focused element of another application offers to read.
struct FocusedElementText {
    std::optional<QString> contents;    // the text of an element with text (a field, a document)
    std::optional<QString> description;
    std::optional<QString> name;        // its label or title
    std::optional<QString> selection;   // the first selected range of its text
    bool operator==(const FocusedElementText&) const = default;
};

// The focused element of another application, through the desktop's accessibility bus. Any thread; calls are
// blocking, so callers keep them off the main thread.
class FocusedElement {
public:
    virtual ~FocusedElement() = default;

    // Whether the accessibility bus answers.
    virtual bool isTrusted() = 0;
    // The element in the focused state inside the accessible application of process `pid`; none when the
    // application publishes none or no answer came within `timeoutMs`.
    virtual std::optional<FocusedElementText> focusedElement(qint64 pid, int timeoutMs) = 0;
};
