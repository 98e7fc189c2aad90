#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QList>
#include <QString>

#include <optional>

// One repository as GitHub's REST interface lists it; the cache file holds the same records.
struct GitHubAPIRepo {
    qint64 id = 0;
    QString fullName;
    std::optional<QString> description;
    QString htmlUrl;
    bool isPrivate = false;
    std::optional<QString> language;
    qint64 stargazersCount = 0;
    bool fork = false;

    static GitHubAPIRepo fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const GitHubAPIRepo&) const = default;

    // A whole page or cache file; one bad element fails the list.
    static Result<QList<GitHubAPIRepo>, Json::CodingError> decodeList(const QByteArray& bytes);
    static QByteArray encodeList(const QList<GitHubAPIRepo>& repos); // compact
};
