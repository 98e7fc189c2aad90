/*
 * Converts repository records to and from JSON, one at a time or as a whole list, for GitHub's
 * replies and the cache file alike. Reading and writing use the same eight keys, so a key changed
 * in fromJson must change in toJson too, or a cache written by encodeList no longer suits
 * decodeList.
 */
#include "CommandPalette/Integrations/GitHubAPIRepo.h"

// Only the description and the language may be missing, as GitHub sends null for a repository
// without them.
GitHubAPIRepo GitHubAPIRepo::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    GitHubAPIRepo repo;
    repo.id = o.required<qint64>(QStringLiteral("id"));
    repo.fullName = o.required<QString>(QStringLiteral("full_name"));
    repo.description = o.optional<QString>(QStringLiteral("description"));
    repo.htmlUrl = o.required<QString>(QStringLiteral("html_url"));
    repo.isPrivate = o.required<bool>(QStringLiteral("private"));
    repo.language = o.optional<QString>(QStringLiteral("language"));
    repo.stargazersCount = o.required<qint64>(QStringLiteral("stargazers_count"));
    repo.fork = o.required<bool>(QStringLiteral("fork"));
    return repo;
}

QJsonValue GitHubAPIRepo::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("full_name"), fullName)
        .set(QStringLiteral("description"), description)
        .set(QStringLiteral("html_url"), htmlUrl)
        .set(QStringLiteral("private"), isPrivate)
        .set(QStringLiteral("language"), language)
        .set(QStringLiteral("stargazers_count"), stargazersCount)
        .set(QStringLiteral("fork"), fork);
}

Result<QList<GitHubAPIRepo>, Json::CodingError> GitHubAPIRepo::decodeList(const QByteArray& bytes) {
    return Json::decode<QList<GitHubAPIRepo>>(bytes);
}

QByteArray GitHubAPIRepo::encodeList(const QList<GitHubAPIRepo>& repos) {
    return Json::compact(Json::encode(repos));
}
