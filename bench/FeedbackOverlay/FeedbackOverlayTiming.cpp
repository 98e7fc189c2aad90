// The feedback overlay over the settings window (1440 × 900, screenshots on):
// - from choosing "Send Feedback…" (the palette's 0.25 s delay included) to the frozen screen;
// - the canvas's repaint for each pointer step while a rectangle is dragged over 100 marks (120 steps, as a
//   120 Hz pointer gives in a second).
//   scripts/with-xvfb build/bench/FeedbackOverlay/FeedbackOverlayTiming
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "VododoziZer/CanvasView.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/OverlayHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>

using namespace VododoziZer;

namespace {

// A feedback server that answers every request with a configuration allowing submissions with screenshots (a
// submission gets the same answer, which the client does not read) and notes when a submission's first bytes came.
class ConfigServer : public QTcpServer {
public:
    std::optional<qint64> submissionArrivedNs;
    QElapsedTimer clock;

    ConfigServer() {
        clock.start();
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    if (request.startsWith("POST") && !submissionArrivedNs) submissionArrivedNs = clock.nsecsElapsed();
                    if (request.startsWith("POST")) return; // the answer waits for the whole body below
                    const QByteArray body = R"({"v":1,"project":"quorlin","locale":"en","can":{"submit":true,"review":false,"chooseModel":false},"screenshots":true})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/feedback").arg(serverPort())); }
};

QList<DrawnMark> hundredMarks() {
    QList<DrawnMark> marks;
    for (int i = 0; i < 100; ++i) {
        const QPointF at(40 + (i % 10) * 135, 60 + (i / 10) * 80);
        const QString id = QStringLiteral("m%1").arg(i);
        if (i % 3 == 0) marks.append({id, MarkColor::red, DrawnMark::Rect{at, at + QPointF(100, 50)}, {}});
        else if (i % 3 == 1) marks.append({id, MarkColor::green, DrawnMark::Arrow{at, at + QPointF(90, 40), Bend{0.5, 0.2}}, {}});
        else marks.append({id, MarkColor::red, DrawnMark::Text{at, QStringLiteral("Note %1").arg(i), QSizeF(20, 25)}, {}});
    }
    return marks;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.showSettings(SettingsSection::shortcuts);
    QWidget* window = menu.settingsWindow();
    window->resize(1440, 900);
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    QTest::qWait(500);

    ConfigServer server;
    FeedbackController& controller = FeedbackController::shared();
    controller.configure(FeedbackClient(server.url(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
    if (!QTest::qWaitFor([&] { return controller.session().config().has_value(); }, 10'000)) return 1;

    QList<double> opens;
    for (int round = 0; round < 10; ++round) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) return 1;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(ModuleCoordinator::feedbackDelayMs, [&] { controller.present(std::nullopt); });
        if (!QTest::qWaitFor([&] { return controller.session().screen().has_value(); }, 5000)) return 1;
        opens.append(clock.nsecsElapsed() / 1e6);
        controller.close(false);
        QTest::qWait(100);
    }
    std::sort(opens.begin(), opens.end());
    std::printf("Send Feedback to a frozen screen of the settings window: median %.0f ms, slowest %.0f ms (limit 400 ms, "
                "of which the 250 ms delay)\n", opens[opens.size() / 2], opens.last());

    controller.present(std::nullopt);
    if (!QTest::qWaitFor([&] { return controller.session().screen().has_value(); }, 5000)) return 1;
    controller.session().edit([](QList<DrawnMark>& marks) { marks = hundredMarks(); });
    auto* host = static_cast<OverlayHost*>(controller.overlay());
    CanvasView* canvas = host->canvas();
    QTest::qWait(200);
    QList<double> paints;
    const QPointF start(200, 150);
    for (int step = 1; step <= 120; ++step) {
        const QPointF p = start + QPointF(step * 8, step * 5);
        controller.session().setDraft(DrawnMark{QStringLiteral("drag"), MarkColor::red, DrawnMark::Rect{start, p}, {}});
        if (step == 1) QCoreApplication::processEvents(); // the layers under the drag are drawn once
        // The draft asks for its old and new places to be drawn; the event loop paints and flushes them.
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        paints.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(paints.begin(), paints.end());
    std::printf("canvas repaint while dragging over 100 marks (%dx%d): median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms "
                "(limit 8 ms)\n", canvas->width(), canvas->height(), paints[60], paints[114], paints.last());

    // Ctrl+Enter to the request on the wire: the send with the screen's picture and 100 marks as one page.
    controller.session().setDraft(std::nullopt);
    controller.session().setNote(QStringLiteral("Timing the send"));
    controller.session().setPanelOpen(true);
    QCoreApplication::processEvents();
    server.submissionArrivedNs.reset();
    const qint64 sent = server.clock.nsecsElapsed();
    controller.send();
    if (!QTest::qWaitFor([&] { return server.submissionArrivedNs.has_value(); }, 20'000)) return 1;
    std::printf("Ctrl+Enter to the request on the wire (1440x900 screen with 100 marks): %.0f ms\n",
                (*server.submissionArrivedNs - sent) / 1e6);
    controller.configure(std::nullopt, {});
    return 0;
}
