#pragma once

#include "VododoziZer/Controller.h"

#include "Support/FakeFeedbackServer.h"
#include "Support/OpenboxSession.h"

#include <QLineEdit>
#include <QWidget>

// A desk for the overlay: a window manager (openbox), a feedback server, a controller with a client, and an
// ordinary Quorlin-like window to mark.
class OverlayDesk {
public:
    OverlayDesk();
    ~OverlayDesk();

    // Starts openbox and waits until it manages windows; false when it does not get that far.
    bool startWindowManager();
    // Shows a window and waits until it is exposed and active.
    static bool showActive(QWidget& window);
    // The controller's configuration has arrived.
    bool configured();

    FakeFeedbackServer server;
    VododoziZer::FeedbackController controller;
    QWidget window;
    QLineEdit* field = nullptr;

private:
    OpenboxSession m_windowManager;
};
