#pragma once

#include "Halden/Settings/Integrations/TokenConnectionModel.h"

#include <QString>

#include <functional>

class ConnectionRow;
class QNSettingsSecureField;
class QObject;

// The token field and Connection row of a pane whose integration keeps a token in the keyring and tests it with
// a refresh that ends in a count.
struct TokenConnectionState {
    bool hasModule = false;
    bool hasToken = false; // one is stored in the keyring
    TokenConnectionModel::KeyringState keyring = TokenConnectionModel::KeyringState::answered;
    bool isFetching = false;
    QString tokenInput; // the field as typed
    QString emptyPlaceholder; // the field's placeholder while no token is stored
    int count = 0; // what the last refresh found
    QString statusText;
    bool fetchFailed = false; // the last fetch failed, whatever is still listed
};

// Typing hands the field's text to `edited`; Return in the field and the row's button call `test`.
void connectTokenRows(QObject* context, QNSettingsSecureField* field, ConnectionRow* row, std::function<void(const QString&)> edited,
                      std::function<void()> test);
// Shows `state` in the field's placeholder and the row's look, spinner and button.
void showTokenConnection(QNSettingsSecureField* field, ConnectionRow* row, const TokenConnectionState& state);
// Before a test: stores the typed token (without surrounding blanks) through `save`, to stay stored whatever the
// test finds, and empties the field and `tokenInput`. False when nothing but blanks was typed.
bool saveTypedToken(QString& tokenInput, QNSettingsSecureField* field, const std::function<void(const QString&)>& save);
