#pragma once

#include "Support/FakeHTTPServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// A feedback server on 127.0.0.1 (free port) with its handler under "/api/feedback": answers the configuration,
// the pull-request list, submissions and the seen/accept/reject acknowledgements from scripts, and records
// every request. The defaults allow submitting without screenshots and list no pull requests.
class FakeFeedbackServer {
public:
    FakeFeedbackServer();

    // The server's host, as a user types it ("http://127.0.0.1:<port>").
    QUrl host() const { return m_http.url(); }
    // The handler URL the kit is configured with ("<host>/api/feedback").
    QUrl handler() const;
    // The path of an endpoint below the handler ("" for the handler itself).
    static QByteArray path(const QByteArray& endpoint);

    // A configuration body with these permissions.
    static QByteArray config(bool submit = true, bool review = false, bool screenshots = false,
                             const QByteArray& extra = {});
    void answerConfig(QList<FakeHTTPServer::Reply> replies);
    void answerSubmissions(QList<FakeHTTPServer::Reply> replies, const QByteArray& endpoint = {});
    void answerPRs(QList<FakeHTTPServer::Reply> replies);
    void answer(const QByteArray& method, const QByteArray& endpoint, QList<FakeHTTPServer::Reply> replies);

    FakeHTTPServer& http() { return m_http; }
    QList<FakeHTTPServer::Request> requests() const { return m_http.requests(); }
    QList<FakeHTTPServer::Request> requests(const QByteArray& endpoint) const { return m_http.requests(path(endpoint)); }

private:
    FakeHTTPServer m_http;
};
