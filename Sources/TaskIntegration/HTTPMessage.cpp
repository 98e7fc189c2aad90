/*
 * Turns request bytes into an HTTPRequest, and statuses, JSON and task changes into response
 * bytes. HTTPRequestFramer gathers pieces as they arrive and tells when they make up a complete
 * request; HTTPRequest::parse() takes a whole buffer and does not compare its body with
 * Content-Length, so completeness has to be settled beforehand. Both end the head at the first
 * blank line. APIError and HTTPFailure carry failures as a status and a message, and
 * HTTPResponse::error() turns an HTTPFailure into a JSON reply.
 */
#include "TaskIntegration/HTTPMessage.h"

#include "TaskIntegration/DecimalText.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QByteArray headerEnd = QByteArrayLiteral("\r\n\r\n");

bool isSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Tab and the Unicode space characters; line breaks stay.
QString trimmedSpaces(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceOrTab(text[start])) ++start;
    while (end > start && isSpaceOrTab(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Whether the last character of valid UTF-8 bytes is whole (not cut off).
bool endsWithWholeCharacter(const QByteArray& bytes) {
    // Steps back to the last lead byte, whose high bits give the character's length. For bytes
    // ending in E2 82 the lead is found at back = 2 but calls for 3 bytes, so the character is cut
    // off.
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const uchar c = uchar(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue; // continuation byte
        const int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return back >= length;
    }
    // Reached by empty input, or when only continuation bytes are in reach; the callers' decoder
    // check reports the latter.
    return true;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !endsWithWholeCharacter(bytes)) return std::nullopt;
    return text;
}

qint64 declaredContentLength(const QString& head) {
    for (const QString& line : head.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The first matching line decides. A value that is not a signed decimal counts as 0, and a
        // negative one is raised to 0 by append().
        if (!line.toLower().startsWith(QLatin1String("content-length:"))) continue;
        return parseSignedDecimal(trimmedSpaces(line.mid(line.indexOf(QLatin1Char(':')) + 1))).value_or(0);
    }
    return 0;
}

} // namespace

int APIError::status() const {
    switch (kind) {
    case Kind::badRequest: return 400;
    case Kind::unauthorized: return 401;
    case Kind::forbidden: return 403;
    case Kind::notFound: return 404;
    case Kind::methodNotAllowed: return 405;
    }
    return 500;
}

QString APIError::message() const {
    switch (kind) {
    case Kind::badRequest: return badRequestMessage;
    case Kind::unauthorized: return QStringLiteral("Missing or invalid bearer token.");
    case Kind::forbidden: return QStringLiteral("Only local clients may use the task API.");
    case Kind::notFound: return QStringLiteral("Endpoint not found.");
    case Kind::methodNotAllowed: return QStringLiteral("Method not allowed.");
    }
    return {};
}

HTTPFailure HTTPFailure::from(TaskStoreError error) {
    switch (error) {
    case TaskStoreError::revisionConflict: return {409, description(error)};
    case TaskStoreError::notFound: return {404, description(error)};
    case TaskStoreError::emptyTitle:
    case TaskStoreError::invalidBlocker:
    case TaskStoreError::dependencyCycle:
    case TaskStoreError::taskBlocked: return {400, description(error)};
    }
    return {500, description(error)};
}

Result<HTTPRequest, APIError> HTTPRequest::parse(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf(headerEnd);
    if (end < 0) return failure(APIError::badRequest(QStringLiteral("Malformed HTTP request")));
    // Only the head has to be UTF-8 here; the body is kept as raw bytes.
    const auto head = strictUtf8(bytes.left(end));
    if (!head) return failure(APIError::badRequest(QStringLiteral("Malformed HTTP request")));

    const QStringList lines = head->split(QStringLiteral("\r\n"));
    const QStringList requestLine = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The method and the target are enough; an HTTP version after them is not looked at.
    if (requestLine.size() < 2) return failure(APIError::badRequest(QStringLiteral("Malformed request line")));

    const QUrl target(requestLine[1], QUrl::StrictMode);
    if (!target.isValid()) return failure(APIError::badRequest(QStringLiteral("Invalid URL")));

    HTTPRequest request;
    request.method = requestLine[0].toUpper();
    // Percent escapes are resolved, so "/a%20b" is stored as "/a b".
    request.path = target.path(QUrl::FullyDecoded);
    if (target.hasQuery())
        for (const auto& [name, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded)) request.query.insert(name, value);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        // Names are stored in lower case, so lookups must use lower case, as eventRevision() does
        // with "last-event-id".
        request.headers.insert(lines[i].left(colon).toLower(), trimmedSpaces(lines[i].mid(colon + 1)));
    }
    request.body = bytes.mid(end + headerEnd.size());
    return request;
}

// The header wins over the query parameter. With neither present the result is a success holding
// no revision, which callers must tell apart from the failure given for an unreadable number.
Result<std::optional<quint64>, APIError> HTTPRequest::eventRevision() const {
    std::optional<QString> text;
    if (auto it = headers.find(QStringLiteral("last-event-id")); it != headers.end()) text = *it;
    else if (auto q = query.find(QStringLiteral("changedAfter")); q != query.end()) text = *q;
    if (!text) return std::optional<quint64>();
    const auto revision = TaskRevisions::parseDecimal(*text);
    if (!revision) return failure(APIError::badRequest(QStringLiteral("Last-Event-ID must be a non-negative integer")));
    return std::optional<quint64>(*revision);
}

void HTTPRequestFramer::append(const QByteArray& bytes) {
    // The blank line may be split between pieces. At most 3 of its 4 bytes can already be held, so
    // with 100 bytes in the buffer the search resumes at 97 instead of rescanning everything.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_bytes.size() - 3);
    m_bytes.append(bytes);
    const QString decoded = m_decoder.decode(bytes); // keeps its state across pieces; remembers any invalid sequence
    Q_UNUSED(decoded);
    // Once the head is found, both lengths stay fixed and later pieces only add to the body.
    if (m_headerLength < 0) {
        const qsizetype end = m_bytes.indexOf(headerEnd, searchFrom);
        if (end >= 0) {
            m_headerLength = end + headerEnd.size();
            // The lenient decoding is enough for finding the length, since m_decoder has seen the
            // same bytes and update() checks it for errors.
            m_declaredLength = std::max<qint64>(0, declaredContentLength(QString::fromUtf8(m_bytes.left(end))));
        }
    }
    update();
}

void HTTPRequestFramer::update() {
    // With a 50-byte head and a declared length of 10, the request is complete from 60 bytes on,
    // provided all of it is valid UTF-8 and does not stop inside a character.
    m_complete = m_headerLength >= 0 && m_bytes.size() - m_headerLength >= m_declaredLength && !m_decoder.hasError() &&
                 endsWithWholeCharacter(m_bytes);
}

bool isCompleteHTTPRequest(const QByteArray& bytes) {
    HTTPRequestFramer framer;
    framer.append(bytes);
    return framer.isComplete();
}

namespace HTTPResponse {

QString reasonPhrase(int status) {
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 409: return QStringLiteral("Conflict");
    }
    // Statuses without a case get this phrase, among them the 500 that HTTPFailure::from() can
    // give.
    return QStringLiteral("Error");
}

QByteArray build(int status, const QByteArray& body) {
    QByteArray out;
    out.reserve(body.size() + 120);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status).toUtf8() + "\r\n";
    out += "Content-Type: application/json\r\n";
    // Counts the bytes of the encoded body, not its characters, as HTTP requires.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

QByteArray json(int status, const QJsonValue& value) { return build(status, Json::compact(value)); }

QByteArray error(const HTTPFailure& failure) {
    return json(failure.status, QJsonObject{{QStringLiteral("error"), failure.message}});
}

// Has no Content-Length, because the events follow on the open connection and their total size is
// not known.
const QByteArray eventStreamHeader = QByteArrayLiteral(
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: keep-alive\r\n\r\n");
// In an event stream, "retry" sets the client's reconnection delay in milliseconds.
const QByteArray reconnectionHint = QByteArrayLiteral("retry: 3000\n\n");
// A line that starts with a colon is a comment, which event stream clients ignore.
const QByteArray keepaliveComment = QByteArrayLiteral(": keepalive\n\n");

QByteArray event(const TaskChange& change) {
    // A reconnecting client sends the id back as Last-Event-ID, which eventRevision() reads. The
    // JSON has to stay on one line, since a line feed would end the data field; the empty line
    // ends the event.
    return "id: " + QByteArray::number(change.revision) + "\nevent: task-changed\ndata: " + Json::compact(change.toJson()) +
           "\n\n";
}

} // namespace HTTPResponse

bool constantTimeEqual(const QString& a, const QString& b) { return constantTimeEqualUtf8(a.toUtf8(), b.toUtf8()); }

bool constantTimeEqualUtf8(const QByteArray& x, const QByteArray& y) {
    if (x.size() != y.size()) return false;
    unsigned char difference = 0;
    // Gathers the differing bits of all bytes without stopping at the first mismatch, so the
    // running time does not show where the texts differ. Texts of unequal length have already
    // returned above.
    for (qsizetype i = 0; i < x.size(); ++i) difference |= uchar(x[i]) ^ uchar(y[i]);
    return difference == 0;
}
