/*
 * Sends short GET requests to a provider's API and turns the replies into a sorted model list or a
 * verdict on a key. Both public requests go through get, which checks the URL, sets the
 * authentication header and maps HTTP statuses to failures. For the model list, the body then
 * passes through decodeIds and cleanedModelIds before the caller's completion runs. Nothing is
 * kept between calls.
 */
#include "AITextProcessing/AIModelCatalog.h"

#include "HaldenCore/AI/AINetwork.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace AIModelCatalog {

namespace {

const QString googleHost = QStringLiteral("generativelanguage.googleapis.com");

QString baseOf(const QString& endpointURL) {
    QString base = endpointURL.trimmed();
    qsizetype start = 0, end = base.size();
    while (start < end && base.at(start) == QLatin1Char('/')) ++start;
    while (end > start && base.at(end - 1) == QLatin1Char('/')) --end;
    return base.mid(start, end - start);
}

// With an unusable URL, done runs before this function returns, so a caller must not rely on
// already holding the request when its completion is called.
AIRequest get(const QString& path, const QString& endpointURL, const QString& apiKey, bool anthropic,
              std::function<void(std::expected<QByteArray, AIFailure>)> done) {
    AIRequest request = makeAIRequest();
    const QString base = baseOf(endpointURL);
    const QUrl baseURL(base, QUrl::StrictMode);
    const QUrl url(base + path, QUrl::StrictMode);
    const QString scheme = baseURL.scheme();
    // Strict parsing refuses malformed text where the tolerant mode would repair it. The scheme
    // and host tests are needed as well, because a relative text such as "host/v1" is a valid
    // QUrl.
    if (!baseURL.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        baseURL.host().isEmpty() || !url.isValid()) {
        done(std::unexpected(AIFailure(AIProviderError::networkError(QStringLiteral("Invalid endpoint URL.")))));
        return request;
    }
    AINetwork::Request http;
    http.url = url;
    http.idleTimeoutMs = timeoutMs;
    // The two styles treat an empty key differently: the x-api-key header is sent regardless,
    // while Authorization is left out, which suits servers that need no key.
    if (anthropic) {
        http.headers = {{"x-api-key", apiKey.toUtf8()}, {"anthropic-version", "2023-06-01"}};
    } else if (!apiKey.isEmpty()) {
        http.headers = {{"Authorization", "Bearer " + apiKey.toUtf8()}};
    }
    // The canceller links the returned request to the transfer, so cancelling the one can stop the
    // other.
    request->setCanceller(AINetwork::send(http, [done](std::expected<AINetwork::Response, TransportError> r) {
        if (!r) return done(std::unexpected(AIFailure(r.error())));
        const int status = r->head.status;
        if (status >= 200 && status < 300) return done(r->body);
        // Both statuses count as a rejected key. Apart from these and 429, a status outside 200 to
        // 299 is reported by number alone, such as "HTTP 500", without the reply's body.
        if (status == 401 || status == 403)
            return done(std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::unauthorized))));
        if (status == 429)
            return done(std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::rateLimited))));
        done(std::unexpected(AIFailure(AIProviderError::apiError(QStringLiteral("HTTP %1").arg(status)))));
    }));
    return request;
}

// Decoding is all or nothing: one element without a string "id" rejects the whole reply. An empty
// "data" array is accepted and gives an empty list, not a failure.
std::optional<QStringList> decodeIds(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    if (!data.isArray()) return std::nullopt;
    QStringList ids;
    for (const QJsonValue& model : data.toArray()) {
        const QJsonValue id = model.toObject().value(QLatin1String("id"));
        if (!model.isObject() || !id.isString()) return std::nullopt;
        ids.append(id.toString());
    }
    return ids;
}

} // namespace

QStringList cleanedModelIds(const QStringList& ids, bool googleHostReply) {
    QStringList out;
    QSet<QString> seen;
    for (QString id : ids) {
        // The prefix, seven characters long, goes before the duplicate test, so "models/a" and "a"
        // end up as one entry. An identifier that was only the prefix becomes empty and is
        // skipped.
        if (googleHostReply && id.startsWith(QStringLiteral("models/"))) id = id.mid(7);
        if (id.isEmpty() || seen.contains(id)) continue;
        seen.insert(id);
        out.append(id);
    }
    // The C locale's collator compares code points only; natural order needs a real locale.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator collator(locale);
    // Digit runs compare as numbers, which puts "m-2" before "m-10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b; // identifiers that differ only in case still get an order
    });
    return out;
}

AIRequest fetch(const QString& endpointURL, const QString& apiKey, bool anthropicAuthentication,
                std::function<void(std::expected<QStringList, AIFailure>)> done) {
    // The host is compared as a whole, so the prefix is also kept for a proxy under another name.
    const bool google = QUrl(endpointURL.trimmed()).host() == googleHost;
    return get(QStringLiteral("/models"), endpointURL, apiKey, anthropicAuthentication,
               [done, google](std::expected<QByteArray, AIFailure> body) {
                   if (!body) return done(std::unexpected(body.error()));
                   const auto ids = decodeIds(*body);
                   if (!ids)
                       return done(std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::invalidResponse))));
                   done(cleanedModelIds(*ids, google));
               });
}

AIRequest verifyOpenRouterKey(const QString& endpointURL, const QString& apiKey,
                              std::function<void(std::optional<AIFailure>)> done) {
    // The reply's body is ignored: a status from 200 to 299 is enough to report success, which is
    // an empty optional here.
    return get(QStringLiteral("/key"), endpointURL, apiKey, false, [done](std::expected<QByteArray, AIFailure> body) {
        if (!body) return done(body.error());
        done(std::nullopt);
    });
}

} // namespace AIModelCatalog
