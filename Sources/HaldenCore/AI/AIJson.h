#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <optional>

// Reading wire records that are only ever decoded (no toJson): the JSON kit's rules, no value on any failure.
namespace AIJson {

template <class T> std::optional<T> decode(const QByteArray& bytes) {
    auto parsed = Json::parse(bytes);
    if (!parsed) return std::nullopt;
    try {
        return T::fromJson(Json::Value(*parsed));
    } catch (const Json::CodingError&) {
        return std::nullopt;
    }
}

// A required array of records.
template <class T> QList<T> requiredList(const Json::Object& o, const QString& key) {
    if (!o.containsKey(key) || o[key].isNull())
        throw Json::CodingError(Json::CodingError::Kind::keyNotFound, o.childPath(key), QStringLiteral("missing"));
    const QJsonArray array = o[key].array();
    QList<T> out;
    for (qsizetype i = 0; i < array.size(); ++i)
        out.append(T::fromJson(Json::Value(array.at(i), o.childPath(key) + QStringLiteral("[%1]").arg(i))));
    return out;
}

} // namespace AIJson
