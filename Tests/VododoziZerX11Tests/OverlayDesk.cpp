#include "OverlayDesk.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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
    controller.configure(std::nullopt, {});
    if (m_windowManager) {
        m_windowManager->terminate();
        m_windowManager->waitForFinished(5000);
    }
}

bool OverlayDesk::configured() {
    return QTest::qWaitFor([&] { return controller.session().config().has_value(); }, 20'000);
}

bool OverlayDesk::startWindowManager() {
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) return false;
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(openbox, {QStringLiteral("--sm-disable")});
    xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "_NET_SUPPORTING_WM_CHECK";
    auto* atomReply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t check = atomReply ? atomReply->atom : 0;
    std::free(atomReply);
    const bool announced = QTest::qWaitFor([&] {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool ready = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return ready;
    }, 10'000);
    xcb_disconnect(c);
    QTest::qWait(500); // it announces itself before it manages windows
    return announced;
}

bool OverlayDesk::showActive(QWidget& w) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}
