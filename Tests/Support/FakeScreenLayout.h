#pragma once

#include "Platform/ScreenLayout.h"

// Screens as a test sets them, in the window system's bottom-up space, primary first.
class FakeScreenLayout : public ScreenLayout {
public:
    QList<ScreenFrame> screenList;
    std::optional<int> mainIndex;
    bool compositing = false;

    QList<ScreenFrame> screens() override { return screenList; }
    std::optional<int> mainScreenIndex() override { return mainIndex; }
    bool compositingActive() override { return compositing; }
};
