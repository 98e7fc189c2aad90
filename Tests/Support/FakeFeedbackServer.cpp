/*
 * Scripts an HTTP server to behave as a feedback service. The answer functions all end in
 * answer(), which turns an endpoint into a full path and registers the replies for that method.
 * The constructor installs defaults the same way.
 */
#include "Support/FakeFeedbackServer.h"

FakeFeedbackServer::FakeFeedbackServer() {
    answerConfig({{200, config()}});
    answerSubmissions({{200, R"({"id":"f-1","status":"queued","round":1})"}});
    answerPRs({{200, R"({"items":[]})"}});
}

QUrl FakeFeedbackServer::handler() const {
    QUrl url = host();
    // Must equal path() of the empty endpoint, or requests to the handler would miss their script.
    url.setPath(QStringLiteral("/api/feedback"));
    return url;
}

QByteArray FakeFeedbackServer::path(const QByteArray& endpoint) {
    // The empty endpoint gets no trailing slash: "prs" becomes "/api/feedback/prs", "" stays
    // "/api/feedback".
    return endpoint.isEmpty() ? QByteArray("/api/feedback") : "/api/feedback/" + endpoint;
}

// `extra` is pasted in just before the closing brace, so it must be empty or begin with a comma,
// as in `,"x":1`.
QByteArray FakeFeedbackServer::config(bool submit, bool review, bool screenshots, const QByteArray& extra) {
    auto flag = [](bool b) { return QByteArray(b ? "true" : "false"); };
    return R"({"v":1,"project":"quorlin","locale":"en","can":{"submit":)" + flag(submit) + R"(,"review":)" + flag(review) +
           R"(,"chooseModel":false},"screenshots":)" + flag(screenshots) + extra + "}";
}

void FakeFeedbackServer::answerConfig(QList<FakeHTTPServer::Reply> replies) { answer("GET", "config", std::move(replies)); }

void FakeFeedbackServer::answerSubmissions(QList<FakeHTTPServer::Reply> replies, const QByteArray& endpoint) {
    answer("POST", endpoint, std::move(replies));
}

void FakeFeedbackServer::answerPRs(QList<FakeHTTPServer::Reply> replies) { answer("GET", "prs", std::move(replies)); }

void FakeFeedbackServer::answer(const QByteArray& method, const QByteArray& endpoint, QList<FakeHTTPServer::Reply> replies) {
    m_http.script(method, path(endpoint), std::move(replies));
}
