#pragma once

#include "VododoziZer/Controller.h"

#include "Support/FakeFeedbackServer.h"

#include <QLineEdit>
#include <QProcess>
#include <QWidget>

#include <memory>

// A desk for the overlay: a window manager (openbox), a feedback server, a controller with a client, and an
// ordinary Quorlin-like window to mark.
class OverlayDesk {
public:
    OverlayDesk();
    ~OverlayDesk();

    // Starts openbox and waits until it manages windows; false when it is not installed.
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
    std::unique_ptr<QProcess> m_windowManager;
};
