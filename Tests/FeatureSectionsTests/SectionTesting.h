#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include "Support/CaseLabel.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <ostream>

// Decodes JSON text as T; the test fails when decoding does.
template <class T> T decodeOk(const QByteArray& json) {
    auto result = Json::decode<T>(json);
    if (!result) {
        ADD_FAILURE() << "decoding failed: " << qPrintable(result.error().description()) << "\n  in " << json.constData();
        return T{};
    }
    return *result;
}

// Whether decoding fails; `error` receives the failure.
template <class T> bool decodeFails(const QByteArray& json, Json::CodingError* error = nullptr) {
    auto result = Json::decode<T>(json);
    if (result) return false;
    if (error) *error = result.error();
    return true;
}

// Encoding as it lands in the file, then decoding that text again.
template <class T> T throughFile(const T& value) {
    return decodeOk<T>(Json::prettyPrinted(value.toJson()));
}

inline QJsonObject objectOf(const QJsonValue& v) { return v.toObject(); }

inline QStringList sortedKeys(const QJsonValue& v) { return v.toObject().keys(); }

// A row of a decoding table: JSON text and whether it must decode.
struct JsonCase {
    const char* json;
    bool decodes;
};

inline void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.json; }

// Readable failure output for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
