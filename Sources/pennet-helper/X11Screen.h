#pragma once

#include "pennet-helper/Permissions.h"

namespace pennet {

// The X display named by DISPLAY, opened afresh for each question.
struct X11DisplayFacts {
    bool connects = false;
    bool hasXTest = false;
};
X11DisplayFacts x11DisplayFacts();

class X11ScreenSource : public ScreenSource {
public:
    bool preflight() override;
    Result<int> shareableDisplays() override;
    Result<QImage> captureFirstDisplay(QSize size) override;
};

} // namespace pennet
