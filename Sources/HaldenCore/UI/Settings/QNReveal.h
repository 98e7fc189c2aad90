#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

class QWidget;

// Shows or hides `view` with a transition: sliding open from its top edge (it grows from zero height) and/or
// fading, over `animation`. Without an animation duration it changes at once.
void qnRevealAnimated(QWidget* view, bool show, const QNTransition& transition, const QNAnimation& animation);
