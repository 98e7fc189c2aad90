#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "Platform/Result.h"
#include "TaskIntegration/TaskModel.h"
#include "TaskIntegration/TaskStore.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringDecoder>

#include <optional>

// The task API's own errors; the message is what the error body carries.
struct APIError {
    enum class Kind { badRequest, unauthorized, forbidden, notFound, methodNotAllowed };
    Kind kind = Kind::badRequest;
    QString badRequestMessage;

    static APIError badRequest(const QString& message) { return {Kind::badRequest, message}; }
    static APIError unauthorized() { return {Kind::unauthorized, {}}; }
    // A request from a web page (an Origin, or a Host that is not this machine's loopback).
    static APIError forbidden() { return {Kind::forbidden, {}}; }
    static APIError notFound() { return {Kind::notFound, {}}; }
    static APIError methodNotAllowed() { return {Kind::methodNotAllowed, {}}; }

    int status() const;
    QString message() const;
    bool operator==(const APIError&) const = default;
};

// Any error as the API answers it: a status code and the "error" text.
struct HTTPFailure {
    int status = 500;
    QString message;

    static HTTPFailure from(const APIError& error) { return {error.status(), error.message()}; }
    static HTTPFailure from(TaskStoreError error);
    // 507 when the disk is full, else 500.
    static HTTPFailure from(const TaskSaveFailure& failure) { return {failure.noSpace ? 507 : 500, failure.description()}; }
    static HTTPFailure from(const Json::CodingError& error) { return {400, error.description()}; }
    bool operator==(const HTTPFailure&) const = default;
};

// One request, read from the bytes of one connection.
struct HTTPRequest {
    static constexpr qsizetype maximumSize = 1'048'576;

    QString method;                 // upper case
    QString path;                   // percent-decoded, without the query
    QMap<QString, QString> query;   // decoded; a name without "=" maps to ""; the last repeat wins
    QMap<QString, QString> headers; // lower-case names; values trimmed; the last repeat wins
    QByteArray body;                // every byte after the blank line

    static Result<HTTPRequest, APIError> parse(const QByteArray& bytes);

    // The revision an event stream resumes after: the Last-Event-ID header, else the "changedAfter" parameter.
    Result<std::optional<quint64>, APIError> eventRevision() const;
};

// Collects the bytes of one request and says when it is complete: the header block has ended, the body holds
// Content-Length bytes, and everything is valid UTF-8. Works in one pass however the bytes arrive.
class HTTPRequestFramer {
public:
    void append(const QByteArray& bytes);
    bool isComplete() const { return m_complete; }
    bool hasHead() const { return m_headerLength >= 0; }
    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    void update();

    QByteArray m_bytes;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    qsizetype m_headerLength = -1;
    qint64 m_declaredLength = 0;
    bool m_complete = false;
};

bool isCompleteHTTPRequest(const QByteArray& bytes);

// The complete bytes of responses.
namespace HTTPResponse {

QString reasonPhrase(int status);
// Status line, the three headers (JSON content type, length, close) and the body.
QByteArray build(int status, const QByteArray& body);
QByteArray json(int status, const QJsonValue& value);
QByteArray error(const HTTPFailure& failure);

// The head of an event stream, then the reconnection hint, events and keep-alive comments.
extern const QByteArray eventStreamHeader;
extern const QByteArray reconnectionHint;
extern const QByteArray keepaliveComment;
QByteArray event(const TaskChange& change);

} // namespace HTTPResponse

// Byte-for-byte equality of the UTF-8 forms; the time taken depends only on the lengths.
bool constantTimeEqual(const QString& a, const QString& b);
bool constantTimeEqualUtf8(const QByteArray& a, const QByteArray& b);
