/*
 * Maps a failure to the texts, symbol name and button flags of an error display, and lists the
 * models a retry can use. Provider errors are told apart by kind, and the API error payload alone
 * goes through parseAPIErrorMessage, which looks for the server's own message inside a JSON body.
 * The functions keep no state, so they can be called in any order.
 */
#include "AITextProcessing/AIErrorContent.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AIErrorContents {

// The two booleans that end each row are offersOpenSettings and offersRetry, in that order. A key
// problem that is solved in the settings sets the first, and a failure that may pass on another
// try sets the second.
AIErrorContent forFailure(const AIFailure& failure) {
    const auto* e = std::get_if<AIProviderError>(&failure);
    // A failure that holds no AIProviderError, such as a transport error, gets the generic row
    // without buttons.
    if (!e) return {QStringLiteral("Error"), describe(failure), QStringLiteral("exclamationmark.triangle.fill"), false, false};
    using C = AIProviderError::Case;
    switch (e->kind) {
    case C::networkError:
        return {QStringLiteral("Network Error"), e->payload, QStringLiteral("wifi.exclamationmark"), false, true};
    case C::apiError:
        return {QStringLiteral("API Error"), parseAPIErrorMessage(e->payload), QStringLiteral("exclamationmark.triangle.fill"),
                false, true};
    case C::noAPIKey:
        return {QStringLiteral("No API Key"), QStringLiteral("No AI provider configured."), QStringLiteral("key.slash"), true, false};
    case C::invalidResponse:
        return {QStringLiteral("Invalid Response"), QStringLiteral("The AI provider returned an unexpected response format."),
                QStringLiteral("exclamationmark.triangle"), false, false};
    case C::rateLimited:
        return {QStringLiteral("Rate Limited"), QStringLiteral("Too many requests. Please wait a moment before trying again."),
                QStringLiteral("clock.badge.exclamationmark"), false, true};
    case C::unauthorized:
        return {QStringLiteral("Invalid API Key"), QStringLiteral("Your API key was rejected."), QStringLiteral("lock.slash"),
                true, false};
    case C::keyringLocked:
        return {QStringLiteral("Keyring Locked"), e->description(), QStringLiteral("lock"), false, true};
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // kind added without a case.
    return {};
}

QString parseAPIErrorMessage(const QString& text) {
    QString prefix;
    QString body = text;
    // For "HTTP 404: {...}" the colon is at 8, so the prefix becomes "HTTP 404" plus the dash and
    // the body starts at 10.
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (text.startsWith(QStringLiteral("HTTP ")) && colon >= 0) {
        prefix = text.left(colon) + QString::fromUtf8(" \u2014 ");
        body = text.mid(colon + 2);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    // From here each failed check returns the whole text, status included, and not the shortened
    // body.
    if (!doc.isObject()) return text;
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    if (!error.isObject()) return text;
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (!message.isString()) return text;
    return prefix + message.toString();
}

QList<AIModelOption> modelOptions(const AIProcessingConfig& config) {
    QList<AIModelOption> options;
    for (const AIProviderEntry& e : config.providers) {
        if (!e.isActive) continue;
        for (const QString& model : e.models)
            options.append({e.id + QLatin1Char('|') + model, e.name, model, e.id});
    }
    return options;
}

} // namespace AIErrorContents
