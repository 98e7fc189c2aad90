/*
 * Sets up two views of the feedback kit with sample data. The review list talks real HTTP to a
 * small server inside this process, which picks a canned JSON answer by the end of the request
 * path. The toolbar needs no server: its session is filled by direct calls, in the order a user
 * would cause them, before the view is created. Server and controller are children of their page
 * and go away with it.
 */
#include "FeedbackGallery.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include "VododoziZer/Controller.h"
#include "VododoziZer/ReviewList.h"
#include "VododoziZer/SendPanel.h"
#include "VododoziZer/ToolbarView.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

using namespace VododoziZer;

namespace {

// A feedback server on 127.0.0.1 with three open pull requests; acknowledgements answer "{}".
class SampleFeedbackServer : public QTcpServer {
public:
    // Port 0 lets the system choose a free port, so several galleries can run at once. The answers
    // are sent from signal handlers, so nothing is served until the event loop runs.
    explicit SampleFeedbackServer(QObject* parent) : QTcpServer(parent) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied until
            // it returns null.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    const QList<QByteArray> words = request.split(' ');
                    // The path is the second word of the request line: "GET /api/feedback/prs
                    // HTTP/1.1" gives /api/feedback/prs. With fewer than two words it stays empty
                    // and the answer is the plain "{}".
                    const QByteArray path = words.size() > 1 ? words[1] : QByteArray();
                    socket->write(reply(path));
                    // Qt sends what is still waiting to be written before it closes the
                    // connection, so this can directly follow write().
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The port is known once the constructor has started listening, so the address is put together
    // on request.
    QUrl handler() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/feedback").arg(serverPort())); }

private:
    // Matches the end of the path, so the part in front of it does not matter. The three sample
    // items differ in what they carry: 41 has a preview and two routes, 38 a summary with an empty
    // route list, and 35 no changes at all.
    static QByteArray reply(const QByteArray& path) {
        QByteArray body = "{}";
        if (path.endsWith("/config"))
            body = R"({"v":1,"project":"quorlin","locale":"en","user":{"name":"Sam"},"can":{"submit":true,"review":true,"chooseModel":true},"models":{"default":"sonnet","choices":["haiku","sonnet","opus"]},"screenshots":true})";
        else if (path.endsWith("/prs"))
            body = R"({"items":[)"
                   R"({"pr":41,"feedbackId":"f-41","status":"ready","round":1,"unseen":true,"previewUrl":"https://preview.example/41",)"
                   R"("changes":{"summary":"The token row gets more room and the Test button moves beside it.","routes":[{"path":"Settings > GitHub","note":"token row and Test button"},{"path":"Settings > Home Assistant","note":"same layout"}]}},)"
                   R"({"pr":38,"feedbackId":"f-38","status":"needs-human","round":2,"unseen":false,"changes":{"summary":"Palette answers wrap long tables.","routes":[]}},)"
                   R"({"pr":35,"feedbackId":"f-35","status":"working","round":1,"unseen":false}]})";
        // The length is taken from the body, so the samples can be edited freely; the empty line
        // after the headers is what HTTP needs before the body.
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
};

QWidget* reviewPage() {
    auto* page = new Backdrop;
    // As a child of the page, the server stays up for as long as the list can send it requests.
    auto* server = new SampleFeedbackServer(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first function leaves the request unchanged and reports success, so no credentials are
    // added. The second makes a page address from a number, with 41 as its last segment.
    auto* list = new FeedbackReviewList(FeedbackClient(server->handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }),
                                        [](qint64 pr) { return std::optional(QUrl(QStringLiteral("https://git.example/pulls/%1").arg(pr))); });
    // Both actions are given empty functions, so using them in the gallery opens neither a
    // follow-up nor a browser.
    list->presentFollowUp = [](qint64) {};
    list->openURL = [](const QUrl&) {};
    layout->addWidget(list);
    return page;
}

// The toolbar as it shows while a note is written: marks on two screens, a model to choose, an error from the server.
QWidget* toolbarPage() {
    auto* page = new Backdrop;
    auto* controller = new FeedbackController(page);
    FeedbackSession& session = controller->session();
    // Unlike the server's sample, this config does not grant review; it does allow a choice of
    // model, and "sonnet", set below, is among the choices.
    auto config = Json::decode<ClientConfig>(
        R"({"v":1,"project":"quorlin","locale":"en","can":{"submit":true,"review":false,"chooseModel":true},"models":{"default":"sonnet","choices":["haiku","sonnet","opus"]},"screenshots":true})");
    session.setConfig(*config);
    session.setModel(QStringLiteral("sonnet"));
    // A screen is frozen before a mark is added, because edit() works on marks of a screen the
    // session already has. Each mark gets an id from the session, which the selection below relies
    // on.
    for (const char* route : {"Quorlin Settings", "Command Palette"}) {
        session.freeze(Screen{QString::fromLatin1(route), QString::fromLatin1(route), {900, 600}, {}, 1});
        session.edit([&](QList<DrawnMark>& marks) {
            marks.append({session.newId(), MarkColor::red, DrawnMark::Rect{{20, 20}, {120, 80}}, {}});
        });
    }
    // first() needs a list that is not empty; the marks added in the loop provide for that.
    session.setSelection(session.currentMarks().first().id);
    session.setNote(QStringLiteral("The token row is too tight."));
    session.setStatus(FeedbackSession::Status::error(QStringLiteral("Internal Server Error (500)")));
    session.setPanelOpen(true);
    auto* view = new ToolbarView(*controller);
    view->setSendPanel(new SendPanel(*controller));
    AppearanceService::forceAppearance(view, QNAppearance::dark); // the overlay is dark on either appearance
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    // The alignment keeps the toolbar at its preferred size instead of stretching it over the
    // page.
    layout->addWidget(view, 0, Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

} // namespace

QList<GallerySection> feedbackGallerySections() {
    return {
        {QStringLiteral("feedback-review"), QSize(560, 620), reviewPage},
        {QStringLiteral("feedback-toolbar"), QSize(640, 520), toolbarPage},
    };
}
