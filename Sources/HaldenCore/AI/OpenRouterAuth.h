#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIRequest.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

// OpenRouter's browser authorisation with PKCE (S256): the code arrives on a loopback listener and is exchanged
// for a permanent API key, which is returned (the caller stores it). No state between calls.
namespace OpenRouterAuth {

using Done = std::function<void(std::expected<QString, AIFailure>)>;

struct Options {
    std::function<void(const QUrl&)> openBrowser; // default: the desktop's browser
    int callbackTimeoutMs = 300'000;
};

QUrl keysURL(); // OpenRouter's site + "/api/v1/auth/keys"

AIRequest signIn(Done done, Options options = {});
void exchange(const QString& code, const QString& verifier, Done done);

} // namespace OpenRouterAuth
