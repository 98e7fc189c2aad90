#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include "Support/CaseLabel.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <ostream>

// Decoding helpers shared by the section tests.
namespace SectionTesting {

// Decodes JSON text as T; a failure is reported with its description and gives T's default.
template <class T> T decoded(const char* json) {
    auto result = Json::decode<T>(QByteArray(json));
    if (!result) {
        ADD_FAILURE() << json << ": " << qPrintable(result.error().description());
        return T{};
    }
    return *result;
}

template <class T> bool decodes(const QByteArray& json) { return Json::decode<T>(json).has_value(); }

// Through the file form: encode, pretty-print, decode.
template <class T> Result<T, Json::CodingError> throughFile(const T& value) {
    return Json::decode<T>(Json::prettyPrinted(value.toJson()));
}

inline QStringList sortedKeys(const QJsonValue& value) {
    QStringList keys = value.toObject().keys();
    keys.sort();
    return keys;
}

// One JSON input of one section, and whether it must decode.
struct Input {
    const char* section;
    const char* json;
    bool (*decode)(const QByteArray&);
};

inline void PrintTo(const Input& c, std::ostream* os) { *os << c.section << " " << c.json; }

} // namespace SectionTesting
