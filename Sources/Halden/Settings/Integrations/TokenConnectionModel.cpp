/*
 * Works out what a token field and its Connection row show, from values passed in and without
 * state of its own.
 */
#include "Halden/Settings/Integrations/TokenConnectionModel.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

namespace TokenConnectionModel {

QString placeholder(KeyringState keyring, bool hasToken, const QString& emptyPlaceholder) {
    // The token counts only once the keyring has answered: while it is locked, the locked text
    // shows even with `hasToken` true.
    switch (keyring) {
    case KeyringState::reading: return readingPlaceholder;
    case KeyringState::locked: return lockedPlaceholder;
    case KeyringState::answered: break;
    }
    return hasToken ? savedPlaceholder : emptyPlaceholder;
}

QString buttonTitle(const QString& tokenInput) {
    return tokenInput.isEmpty() ? QStringLiteral("Test") : QStringLiteral("Save & Test");
}

bool isButtonEnabled(bool hasModule, bool isFetching, const QString& tokenInput, bool hasToken) {
    // Blanks count as input here, though `tokenToSave` yields nothing for them.
    return hasModule && !isFetching && (!tokenInput.isEmpty() || hasToken);
}

std::optional<QString> tokenToSave(const QString& tokenInput) {
    const QString trimmed = tokenInput.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

ConnectionLook look(int count, const QString& statusText, bool fetchFailed) {
    if (count < 1 || fetchFailed) return {QStringLiteral("network"), QNSystemColors::orange, statusText};
    return {QStringLiteral("checkmark.circle.fill"), QNSystemColors::green, statusText};
}

QString refreshedText(int count, const QString& countText, const QString& noneFound,
                      const std::optional<FetchProblem>& fetchProblem) {
    // A problem with an empty description is treated as none, so the count decides the text.
    if (fetchProblem && !fetchProblem->description.isEmpty()) {
        const QString failure = fetchProblem->text(checkTheToken);
        // The count follows a failure only from one up; at zero the failure stands alone, without
        // `noneFound`.
        return count < 1 ? failure : failure + QLatin1Char(' ') + countText + QLatin1Char('.');
    }
    return count < 1 ? noneFound : QStringLiteral("✓ ") + countText;
}

} // namespace TokenConnectionModel
