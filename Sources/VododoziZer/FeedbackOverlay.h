#pragma once

#include "VododoziZer/AccessibilityTree.h"
#include "VododoziZer/Session.h"

#include <functional>
#include <memory>
#include <optional>

namespace VododoziZer {

class FeedbackController;

// What the controller needs of the overlay on screen: attaching it to a window, capturing that window again,
// letting clicks through in navigate mode, and giving the toolbar the keyboard. The real one is `OverlayHost`.
class FeedbackOverlay {
public:
    struct Capture {
        Screen screen;
        std::shared_ptr<AccessibilityTree> tree;
    };

    virtual ~FeedbackOverlay() = default;
    // False (and nothing changed) when no window can be marked.
    virtual bool attach() = 0;
    // Removes everything the overlay added; safe when nothing is attached.
    virtual void detach() = 0;
    // The target chosen anew (the current one when none qualifies) as a screen, with the tree of its elements.
    virtual std::optional<Capture> capture(const std::optional<QString>& route, bool image) = 0;
    // True: the canvas shows the frozen screen and takes the pointer; false: clicks reach the window.
    virtual void setCanvasInteractive(bool interactive) = 0;
    virtual void focusToolbar() = 0;
};

using OverlayFactory = std::function<std::unique_ptr<FeedbackOverlay>(FeedbackController&)>;

} // namespace VododoziZer
