/*
 * Turns the failure types into user-facing text and lets callers handle an AIFailure without
 * knowing which alternative it holds.
 */
#include "HaldenCore/AI/AIErrors.h"

QString AIProviderError::description() const {
    switch (kind) {
    case Case::networkError: return QStringLiteral("Network error: ") + payload;
    case Case::apiError: return QStringLiteral("API error: ") + payload;
    case Case::noAPIKey: return QStringLiteral("No API key configured.");
    case Case::invalidResponse: return QStringLiteral("Invalid response from AI provider.");
    case Case::rateLimited: return QStringLiteral("Rate limited. Please try again later.");
    case Case::unauthorized: return QStringLiteral("Invalid API key.");
    case Case::keyringLocked: return QStringLiteral("Unlock the keyring to use %1.").arg(payload);
    }
    // Reached only when kind is none of the enumerators. Without a default label the compiler can
    // warn about a new case that has no text.
    return {};
}

QString ChatGPTAccountError::description() const {
    switch (kind) {
    case Case::signInFailed: return QStringLiteral("ChatGPT sign-in failed: ") + message;
    case Case::notSignedIn: return QStringLiteral("Not signed in to ChatGPT. Sign in under Settings > AI Processing.");
    case Case::sessionExpired:
        return QStringLiteral("Your ChatGPT sign-in expired. Sign in again under Settings > AI Processing.");
    case Case::planUsageNotGranted:
        return QStringLiteral("ChatGPT plan usage was not granted. Sign in again and allow plan usage.");
    }
    return {};
}

QString describe(const AIFailure& failure) {
    return std::visit(
        [](const auto& e) -> QString {
            // TransportError keeps its text in a field, the others in a method. The branch must be
            // if constexpr, since the discarded one would not compile for the type at hand.
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, TransportError>) return e.description;
            else return e.description();
        },
        failure);
}

bool isCancellation(const AIFailure& failure) {
    // Other alternatives give a null pointer here and count as not cancelled.
    const auto* t = std::get_if<TransportError>(&failure);
    return t && t->cancelled;
}
