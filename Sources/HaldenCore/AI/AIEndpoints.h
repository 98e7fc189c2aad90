#pragma once

#include <QString>
#include <QUrl>

// The vendor hosts the AI clients and sign-ins talk to. Each is a user default (so a test or a proxy can point it
// elsewhere) that falls back to the vendor's published address. Values carry scheme and host, no trailing slash.
namespace AIEndpoints {

inline const QString openAIHostKey = QStringLiteral("ai.openAIHost");
inline const QString openRouterHostKey = QStringLiteral("ai.openRouterHost");
inline const QString ollamaHostKey = QStringLiteral("ai.ollamaHost");
inline const QString chatGPTAuthHostKey = QStringLiteral("ai.chatGPTAuthHost");
inline const QString chatGPTClientIdKey = QStringLiteral("ai.chatGPTClientId");

QString openAIHost();     // OpenAI's API host (also the ChatGPT account's API)
QString openRouterHost(); // OpenRouter's site
QString ollamaHost();     // the local Ollama server
QString chatGPTAuthHost(); // the ChatGPT authorization server
// The OAuth client id OpenAI gave for this application's ChatGPT sign-in (Settings > AI Processing > Advanced);
// empty by default: no provider knows a built-in one, so without it the sign-in is not offered.
QString chatGPTRegistrationClientId();
bool chatGPTSignInConfigured();

QString chatGPTAPIBase();  // openAIHost() + "/v1"
QString responsesURL();    // openAIHost() + "/v1/responses"
QString openRouterAPIBase(); // openRouterHost() + "/api/v1"

// Plain http is accepted only for loopback hosts (the ID token is trusted because it comes over TLS).
bool isSecureOrLoopback(const QUrl& url);

} // namespace AIEndpoints
