/*
 * Joins a token field and a Connection row to a pane that keeps the state. Signals go out through
 * the pane's callbacks, and the pane passes its state back in to have both widgets redrawn.
 */
#include "Halden/Settings/Integrations/TokenConnectionRows.h"

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

void connectTokenRows(QObject* context, QNSettingsSecureField* field, ConnectionRow* row, std::function<void(const QString&)> edited,
                      std::function<void()> test) {
    // `edited` serves one connection and can be moved, while `test` is copied into two. All three
    // connections end with `context`.
    QObject::connect(field, &QNSettingsSecureField::textEdited, context, std::move(edited));
    // Return tests even where the button is disabled (an empty field with no stored token).
    QObject::connect(field->field(), &QLineEdit::returnPressed, context, test);
    QObject::connect(row->button(), &QAbstractButton::clicked, context, test);
}

void showTokenConnection(QNSettingsSecureField* field, ConnectionRow* row, const TokenConnectionState& state) {
    field->field()->setPlaceholder(TokenConnectionModel::placeholder(state.keyring, state.hasToken, state.emptyPlaceholder));
    row->setLook(TokenConnectionModel::look(state.count, state.statusText, state.fetchFailed));
    row->setTesting(state.isFetching);
    row->button()->setText(TokenConnectionModel::buttonTitle(state.tokenInput));
    row->button()->setEnabled(TokenConnectionModel::isButtonEnabled(state.hasModule, state.isFetching, state.tokenInput, state.hasToken));
}

bool saveTypedToken(QString& tokenInput, QNSettingsSecureField* field, const std::function<void(const QString&)>& save) {
    const std::optional<QString> token = TokenConnectionModel::tokenToSave(tokenInput);
    // On blanks the field and `tokenInput` stay as they are, and `save` is not called.
    if (!token) return false;
    save(*token);
    // Both copies of the text are emptied together, so the next `showTokenConnection` reads "Test"
    // again instead of "Save & Test".
    tokenInput.clear();
    field->setText(QString());
    return true;
}
