#pragma once

#include "RazidodOruzuvudi/BreakOverlayModel.h"

#include <QString>

#include <functional>

// The full-screen break windows as the routine module drives them.
class BreakOverlayPresenter {
public:
    virtual ~BreakOverlayPresenter() = default;
    virtual BreakOverlayModel& model() = 0;
    // Puts the overlay up on every screen; nothing while it is up.
    virtual void show() = 0;
    // Takes it down; harmless while hidden.
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
};

// Asks the user to type a sentence before an action runs.
class PhrasePrompt {
public:
    virtual ~PhrasePrompt() = default;
    // Closes an open prompt first; `onConfirm` runs only after the exact phrase was typed and confirmed.
    virtual void present(const QString& title, const QString& phrase, const QString& actionLabel,
                         std::function<void()> onConfirm) = 0;
};
