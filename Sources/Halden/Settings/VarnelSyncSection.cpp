/*
 * Lays out the Varnel card and ties its two fields and three buttons to the config and to the task
 * module. Edits, config changes and the module's status signal all end in refresh(), which redraws
 * the card from the member state and the module's current status. The URL is written to the config
 * at once, while the token goes through asynchronous keyring calls whose answers come back in
 * callbacks. Those callbacks share m_tokenGeneration, so that an answer overtaken by a later save
 * or removal is dropped.
 */
#include "Halden/Settings/VarnelSyncSection.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

QString VarnelSyncSection::statusText(const VarnelSyncStatus& status, const QLocale& locale) {
    switch (status.kind) {
    // A long time format such as "h:mm:ss AP t" loses the run of t and the space before it,
    // leaving "h:mm:ss AP".
    case VarnelSyncStatus::Kind::synced: {
        // The locale's time with seconds, without a time zone.
        const QString format = locale.timeFormat(QLocale::LongFormat).remove(QRegularExpression(QStringLiteral("\\s*t+"))).trimmed();
        return QStringLiteral("Last synced ") + locale.toString(status.syncedAt.toLocalTime().time(), format);
    }
    case VarnelSyncStatus::Kind::failed: return status.message;
    case VarnelSyncStatus::Kind::off: return QStringLiteral("Not connected");
    case VarnelSyncStatus::Kind::idle:
    case VarnelSyncStatus::Kind::syncing: return QStringLiteral("Syncing…");
    }
    // The switch has no default, so a compiler can warn when a new kind is left out; this return
    // covers a value outside the enumerators.
    return {};
}

// Builds every control before connecting any signal, since refresh() dereferences them all without
// a null check. The module may be null: then no keyring read is started and the section shows
// itself as not connected.
VarnelSyncSection::VarnelSyncSection(ConfigManager& configManager, std::shared_ptr<TaskIntegrationModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* card = new QNSettingsCard(QStringLiteral("Varnel"));
    m_server = card->addRow(new QNSettingsTextField(QStringLiteral("server.rack"), std::nullopt, QStringLiteral("Server URL"),
                                                    QStringLiteral("http://tasks.home.lan:7878"), true,
                                                    m_configManager.config().tasks.varnelServerURL, 260));
    card->addDivider();
    m_token = card->addRow(new QNSettingsSecureField(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("Token"),
                                                     QString(), QString(), false));
    card->addDivider();
    m_remove = new QNSettingsAccentButton(QStringLiteral("Remove"), std::nullopt, true);
    m_save = new QNSettingsAccentButton(QStringLiteral("Save"));
    auto* buttons = new QWidget;
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(m_remove);
    line->addWidget(m_save);
    m_connection = card->addRow(new QNSettingsRow(QStringLiteral("network"), QNSystemColors::orange, QStringLiteral("Connection"),
                                                  QStringLiteral("No token saved."), buttons));
    card->addDivider();
    m_syncNow = new QNSettingsAccentButton(QStringLiteral("Sync Now"));
    m_sync = card->addRow(new QNSettingsRow(QStringLiteral("arrow.triangle.2.circlepath"), std::nullopt, QStringLiteral("Sync"),
                                            QStringLiteral("Not connected"), m_syncNow));
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(QStringLiteral(
        "Tasks made in Varnel appear here, and completing one here marks it done there. Create the token with "
        "varneld device add quorlin --scopes tasks.")));

    connect(m_server, &QNSettingsTextField::textEdited, this, [this] { refresh(); });
    connect(m_token, &QNSettingsSecureField::textEdited, this, [this] { refresh(); });
    // Return in either field runs the same save() as the button, and save() doesn't ask canSave()
    // itself.
    connect(m_server->field(), &QLineEdit::returnPressed, this, &VarnelSyncSection::save);
    connect(m_token->field(), &QLineEdit::returnPressed, this, &VarnelSyncSection::save);
    connect(m_save, &QAbstractButton::clicked, this, &VarnelSyncSection::save);
    connect(m_remove, &QAbstractButton::clicked, this, &VarnelSyncSection::confirmRemove);
    connect(m_syncNow, &QAbstractButton::clicked, this, [this] {
        if (m_module) m_module->syncVarnelNow();
    });
    if (m_module) connect(m_module.get(), &TaskIntegrationModule::varnelStatusChanged, this, [this] { refresh(); });
    // canSave() compares the field with the stored URL, so a config change can alter its answer.
    // refresh() leaves the server field's text alone, so a URL being typed survives.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    // On appear: whether a token is stored (an empty one counts), asked off the main thread: the keyring may be
    // locked, and the section says so meanwhile.
    if (m_module) {
        m_keyring = Keyring::reading;
        QPointer<VarnelSyncSection> self = this;
        // The generation is captured by value, here 0. If the user saves a token before the
        // keyring answers, the member becomes 1 and this late answer is ignored instead of
        // overwriting the result of the save.
        m_module->readVarnelToken(this, [self, generation = m_tokenGeneration](const SecretRead& read) {
            if (!self || generation != self->m_tokenGeneration) return;
            self->m_keyring = KeyringRead::isLocked(read) ? Keyring::locked : Keyring::answered;
            self->m_hasToken = KeyringRead::secret(read).has_value();
            self->refresh();
        });
    }
    refresh();
}

// Either a typed token or a changed URL is enough. The URL is trimmed as save() trims it, so
// adding a trailing space to the stored URL doesn't count as a change.
bool VarnelSyncSection::canSave() const {
    return !m_token->text().isEmpty() || m_server->text().trimmed() != m_configManager.config().tasks.varnelServerURL;
}

// Stores the URL first and independently of the token, so a keyring failure doesn't undo it. With
// an empty token field the stored token stays as it is and no keyring call is made.
void VarnelSyncSection::save() {
    const QString url = m_server->text().trimmed();
    m_configManager.updateConfig([&](HaldenConfig& c) { c.tasks.varnelServerURL = url; });
    if (m_token->text().isEmpty() || !m_module) {
        refresh();
        return;
    }
    // Raising the count makes the answers of all earlier reads and writes stale. If a save takes 1
    // and a removal follows with 2, the save's callback finds 1 != 2 and returns, and the section
    // stays in the writing state until the removal answers.
    const int generation = ++m_tokenGeneration;
    // Set before the call, so that a callback that ran before the call returned would not have its
    // "answered" overwritten.
    m_keyring = Keyring::writing;
    // The QPointer turns null when the widget is destroyed, so the callback can test it before
    // touching any member.
    QPointer<VarnelSyncSection> self = this;
    m_module->saveVarnelToken(m_token->text().trimmed(), this, [self, generation](const SecretWrite& written) {
        if (!self || generation != self->m_tokenGeneration) return;
        self->m_keyring = Keyring::answered;
        if (written) {
            // The field is cleared only on success: a refused token stays typed and can be tried
            // again, and m_hasToken keeps its earlier value.
            self->m_token->setText(QString());
            self->m_hasToken = true;
            self->m_keychainError.reset();
        } else {
            self->m_keychainError = KeyringRead::isLocked(written) ? KeyringRead::unlockMessage(QStringLiteral("Varnel sync"))
                                                                   : QStringLiteral("The keyring refused the token");
        }
        self->refresh();
    });
    // Shows the writing state now; the callback refreshes again when the answer is in.
    refresh();
}

// Follows the same generation and callback pattern as save(). m_hasToken turns false only once the
// keyring confirms, so a failed removal still leaves the Remove button visible. The server URL
// isn't touched.
void VarnelSyncSection::removeToken() {
    if (!m_module) return;
    const int generation = ++m_tokenGeneration;
    m_keyring = Keyring::writing;
    QPointer<VarnelSyncSection> self = this;
    m_module->removeVarnelToken(this, [self, generation](const SecretWrite& removed) {
        if (!self || generation != self->m_tokenGeneration) return;
        self->m_keyring = Keyring::answered;
        if (removed) {
            self->m_hasToken = false;
            self->m_keychainError.reset();
        } else {
            self->m_keychainError = KeyringRead::isLocked(removed) ? KeyringRead::unlockMessage(QStringLiteral("Varnel sync"))
                                                                   : QStringLiteral("The keyring refused to remove the token");
        }
        self->refresh();
    });
    refresh();
}

// exec() blocks in its own event loop until the box closes. Cancel is the default button, so
// pressing Return straight away removes nothing, and closing the box in any way other than the
// Remove button leaves the token in place.
void VarnelSyncSection::confirmRemove() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Remove the Varnel Token?"),
                    QStringLiteral("Tasks stop syncing with Varnel until you save a token again."), QMessageBox::NoButton,
                    window());
    box.addButton(QMessageBox::Cancel);
    QPushButton* confirm = box.addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == confirm) removeToken();
}

// Derives all changing texts, icons and button looks from the current state and stores nothing
// itself, so it can be called after any change and more than once.
void VarnelSyncSection::refresh() {
    // The keyring state is tested before m_hasToken, because during the first read m_hasToken is
    // still false and would make the field look as if no token existed.
    m_token->field()->setPlaceholder(m_keyring == Keyring::reading  ? QStringLiteral("Reading the keyring…")
                                     : m_keyring == Keyring::writing ? QStringLiteral("Saving in the keyring…")
                                     : m_keyring == Keyring::locked ? QStringLiteral("The keyring is locked")
                                     : m_hasToken                   ? QStringLiteral("Saved in the keyring")
                                                                    : QStringLiteral("Varnel device token"));
    // Without a module the status is off, which statusText() turns into "Not connected".
    const VarnelSyncStatus status = m_module ? m_module->varnelStatus() : VarnelSyncStatus::off();
    // The mark tells what the last sync found, not merely that a token is stored.
    if (m_hasToken && status.kind == VarnelSyncStatus::Kind::synced)
        m_connection->icon()->setSymbol(QStringLiteral("checkmark.circle.fill"), QNSystemColors::green);
    else if (m_hasToken && status.kind == VarnelSyncStatus::Kind::failed)
        m_connection->icon()->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), QNSystemColors::red);
    else
        m_connection->icon()->setSymbol(QStringLiteral("network"), QNSystemColors::orange);
    // An error outranks every other state here and stays until a later save or removal succeeds,
    // as those are the places that reset it.
    if (QNLabel* subtitle = m_connection->label()->subtitleLabel())
        subtitle->setText(m_keychainError                ? *m_keychainError
                          : m_keyring == Keyring::reading ? QStringLiteral("Reading the keyring…")
                          : m_keyring == Keyring::writing ? QStringLiteral("Saving in the keyring…")
                          : m_keyring == Keyring::locked  ? KeyringRead::unlockMessage(QStringLiteral("Varnel sync"))
                          : m_hasToken                    ? QStringLiteral("Token saved in the keyring.")
                                                          : QStringLiteral("No token saved."));
    m_remove->setVisible(m_hasToken);
    m_save->setDisabledLook(!canSave());
    // A sync needs both a stored token and a server; a token that is merely typed doesn't count.
    m_syncNow->setDisabledLook(!(m_hasToken && !m_server->text().isEmpty()));
    if (QNLabel* subtitle = m_sync->label()->subtitleLabel())
        subtitle->setText(statusText(status, QLocale()));
}
