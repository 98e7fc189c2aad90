#pragma once

#include <QString>

#include <variant>

// The error every provider client and the model catalogue report.
struct AIProviderError {
    enum class Case { networkError, apiError, noAPIKey, invalidResponse, rateLimited, unauthorized, keyringLocked };
    Case kind = Case::invalidResponse;
    QString payload; // networkError and apiError: the text; keyringLocked: the provider's name

    static AIProviderError networkError(const QString& text) { return {Case::networkError, text}; }
    static AIProviderError apiError(const QString& text) { return {Case::apiError, text}; }
    static AIProviderError of(Case c) { return {c, {}}; }
    static AIProviderError keyringLocked(const QString& provider) { return {Case::keyringLocked, provider}; }

    QString description() const;
    bool operator==(const AIProviderError&) const = default;
};

// A failure of the transport that is passed to callers unchanged (a dropped connection, an idle time-out,
// a cancelled request).
struct TransportError {
    QString description;
    bool cancelled = false;
    bool overallTimeout = false; // the request ran past its limit in all (not an idle time-out)
    bool operator==(const TransportError&) const = default;
};

// What sign-in, token and account-model operations report to the user.
struct ChatGPTAccountError {
    enum class Case { signInFailed, notSignedIn, sessionExpired, planUsageNotGranted };
    Case kind = Case::signInFailed;
    QString message; // signInFailed only

    static ChatGPTAccountError signInFailed(const QString& m) { return {Case::signInFailed, m}; }
    static ChatGPTAccountError of(Case c) { return {c, {}}; }
    QString description() const;
    bool operator==(const ChatGPTAccountError&) const = default;
};

// The authorization server refused a token request: its OAuth code, or "http_<status>".
struct TokenError {
    QString code;
    QString description() const { return QStringLiteral("ChatGPT sign-in failed: ") + code; }
    bool operator==(const TokenError&) const = default;
};

struct OpenRouterAuthError {
    QString message;
    QString description() const { return QStringLiteral("OpenRouter sign-in failed: ") + message; }
    bool operator==(const OpenRouterAuthError&) const = default;
};

// Any failure an AI request or a sign-in can end with.
using AIFailure = std::variant<AIProviderError, TransportError, ChatGPTAccountError, TokenError, OpenRouterAuthError>;

QString describe(const AIFailure& failure);
bool isCancellation(const AIFailure& failure);
