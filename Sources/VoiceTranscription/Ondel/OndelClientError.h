#pragma once

#include <QString>

#include <expected>

// How the dictation engine's pill ends after a hold; the raw values are the words on the wire.
enum class HUDOutcome { done, failed, cancel };
QString rawValue(HUDOutcome outcome);

// A failed exchange with the dictation engine.
struct OndelClientError {
    enum class Kind {
        refused,            // the engine answered "error" with a code and a message
        httpStatus,         // any status but 200 (0 when the reply was not HTTP)
        notRunning,         // no usable discovery file, or nobody listens on its port
        noSpeech,           // the engine heard nothing
        modelNotReady,      // a model switch did not finish in time
        unexpectedResponse, // not JSON, not an object, no text "status", or another status than expected
        transport,          // any other transport failure (time-out, lost connection); `message` is Qt's text
    };

    Kind kind = Kind::unexpectedResponse;
    QString code;    // refused
    QString message; // refused, transport
    int status = 0;  // httpStatus

    static OndelClientError refused(QString code, QString message) { return {Kind::refused, std::move(code), std::move(message), 0}; }
    static OndelClientError httpStatus(int status) { return {Kind::httpStatus, {}, {}, status}; }
    static OndelClientError notRunning() { return {Kind::notRunning, {}, {}, 0}; }
    static OndelClientError noSpeech() { return {Kind::noSpeech, {}, {}, 0}; }
    static OndelClientError modelNotReady() { return {Kind::modelNotReady, {}, {}, 0}; }
    static OndelClientError unexpectedResponse() { return {Kind::unexpectedResponse, {}, {}, 0}; }
    static OndelClientError transport(QString message) { return {Kind::transport, {}, std::move(message), 0}; }

    bool isRefused(const QString& refusalCode) const { return kind == Kind::refused && code == refusalCode; }
    // The text a person reads.
    QString description() const;
    bool operator==(const OndelClientError&) const = default;
};

template <class T>
using OndelResult = std::expected<T, OndelClientError>;
