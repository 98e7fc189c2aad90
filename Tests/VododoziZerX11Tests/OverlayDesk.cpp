/*
 * Sets up and takes down the window, text field, feedback server and client that the overlay tests
 * share. The configuration arrives later, so tests wait for it with configured().
 */
#include "OverlayDesk.h"

#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace VododoziZer;

OverlayDesk::OverlayDesk() {
    window.setWindowTitle(QStringLiteral("Marked Window"));
    window.resize(640, 420);
    auto* column = new QVBoxLayout(&window);
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("nameField"));
    column->addWidget(field);
    column->addStretch(1);
    controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
}

OverlayDesk::~OverlayDesk() {
    // The client goes first, while the server behind its handler still exists: members are
    // destroyed only after this body has run.
    controller.configure(std::nullopt, {});
    m_windowManager.stop();
}

bool OverlayDesk::configured() {
    return QTest::qWaitFor([&] { return controller.session().config().has_value(); }, 20'000);
}

bool OverlayDesk::startWindowManager() { return m_windowManager.start(); }

bool OverlayDesk::showActive(QWidget& w) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}
