#pragma once

#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"

#include <optional>

// The token field and Connection row shared by integration panes that keep a token in the keyring and test it
// with a refresh that ends in a count.
namespace TokenConnectionModel {
inline const QString savedPlaceholder = QStringLiteral("Saved in the keyring");
inline const QString readingPlaceholder = QStringLiteral("Reading the keyring…");
inline const QString lockedPlaceholder = QStringLiteral("The keyring is locked");
// What the pane knows of the stored token: still asking the keyring, what it answered, or that it is locked.
enum class KeyringState { reading, answered, locked };
// The field's placeholder: the keyring's state first, then whether a token is stored.
QString placeholder(KeyringState keyring, bool hasToken, const QString& emptyPlaceholder);
// The raw field decides: "Test" only while it is empty, so blanks read "Save & Test".
QString buttonTitle(const QString& tokenInput);
bool isButtonEnabled(bool hasModule, bool isFetching, const QString& tokenInput, bool hasToken);
// The token to store: the field without surrounding white space and line breaks; none when nothing is left.
std::optional<QString> tokenToSave(const QString& tokenInput);
// What a refresh says: why the last fetch failed when it did ("Check the token." only after a refused token), then
// what is still listed ("Host api.github.com not found. 3 repositories cached."); else "✓ " and `countText` ("3
// repositories cached") from one found on, or the pane's own text below one.
QString refreshedText(int count, const QString& countText, const QString& noneFound,
                      const std::optional<FetchProblem>& fetchProblem);
inline const QString checkTheToken = QStringLiteral("Check the token.");
// The icon: orange "network" below one found and after a failed fetch, else a green check; the text is given.
ConnectionLook look(int count, const QString& statusText, bool fetchFailed = false);
} // namespace TokenConnectionModel
