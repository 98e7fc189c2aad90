/*
 * Builds the YOURLS settings pane and runs its two asynchronous jobs, reading the signature from
 * the keyring and testing the connection. The base URL is written to the configuration on each
 * edit, while the signature stays in the pane until a test saves it through the module. Both jobs
 * report back through callbacks that first check the pane still exists, then change its fields and
 * call refresh, which redraws the connection row from them.
 */
#include "Halden/Settings/Integrations/YourlsPane.h"

#include "CommandPalette/Integrations/YourlsModule.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

QString YourlsPaneModel::buttonTitle(const QString& signature, const QString& savedSignature) {
    return signature == savedSignature ? QStringLiteral("Test") : QStringLiteral("Save & Test");
}

bool YourlsPaneModel::canTest(const QString& signature, bool isTesting) { return !isTesting && !signature.trimmed().isEmpty(); }

ConnectionLook YourlsPaneModel::look(const std::optional<QString>& statusMessage) {
    if (!statusMessage) return {QStringLiteral("network"), std::nullopt, QStringLiteral("Checks the read-only stats endpoint.")};
    // Compared by text, so progress, failure and keyring messages all fall through to the neutral
    // look below.
    if (*statusMessage == connected) return {QStringLiteral("checkmark.circle.fill"), QNSystemColors::green, *statusMessage};
    return {QStringLiteral("network"), std::nullopt, *statusMessage};
}

YourlsPane::YourlsPane(ConfigManager& configManager, std::shared_ptr<YourlsModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("YOURLS"), YourlsConfig::help());
    layout->addWidget(pane);

    auto* card = new QNSettingsCard;
    m_baseURL = card->addRow(new QNSettingsTextField(QStringLiteral("globe"), std::nullopt, QStringLiteral("Base URL"),
                                                     QStringLiteral("https://sho.rt"), true,
                                                     configManager.config().yourls.baseURL, 280));
    card->addDivider();
    m_signatureField = card->addRow(new QNSettingsSecureField(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("API Signature"),
                                                              YourlsPaneModel::placeholder, QString(), true));
    card->addDivider();
    m_connection = card->addRow(new ConnectionRow(YourlsPaneModel::look(std::nullopt), QStringLiteral("Test")));
    pane->addContent(card);
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("Use an API signature, not database credentials. It is stored in the keyring.")));

    m_shortcuts = new PaneShortcutsSection(configManager, ShortcutCategory::integrations, QStringLiteral("YOURLS"));
    pane->addContent(m_shortcuts);
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("Select or copy a URL, then run the shortcut. The short link is copied to your clipboard.")));

    connect(m_baseURL, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.yourls.baseURL = text; });
    });
    // A change made elsewhere shows here; the field's own writes leave it as typed.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) {
        const QString stored = m_configManager.config().yourls.baseURL;
        if (m_baseURL->text() != stored) m_baseURL->setText(stored);
    });
    connect(m_signatureField, &QNSettingsSecureField::textEdited, this, [this](const QString& text) {
        // Only the copy in memory changes here; the keyring is written in testConnection.
        m_signature = text;
        refresh();
    });
    connect(m_connection->button(), &QAbstractButton::clicked, this, [this] { testConnection(); });
    // Gives the button its first state: with no signature loaded yet it is disabled.
    refresh();
}

void YourlsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each visit starts from the stored signature; edits left unsaved last time are dropped.
    if (!event->spontaneous()) loadSignature();
}

void YourlsPane::loadSignature() {
    // With the signature empty, canTest keeps the button disabled until the keyring has answered.
    m_signature.clear();
    m_savedSignature.clear();
    m_signatureField->setText(QString());
    if (!m_module) return refresh();
    // The keyring may be locked: the field waits for it off the main thread and says so meanwhile.
    m_signatureField->field()->setPlaceholder(TokenConnectionModel::readingPlaceholder);
    // The answer overwrites the field's text, so nothing may be typed before it arrives.
    m_signatureField->setEnabled(false);
    m_readingKeyring = true;
    refresh();
    QPointer<YourlsPane> self = this;
    // Numbers this read so that only the latest one counts. If the pane is shown twice before the
    // keyring answers, the reads carry 1 and 2, and the answer to 1 is dropped because the counter
    // already stands at 2.
    const int generation = ++m_loadGeneration;
    m_module->readSignature(this, [self, generation](const SecretRead& read) {
        // The pointer is tested first, since the generation can only be read from a pane that
        // still exists.
        if (!self || generation != self->m_loadGeneration) return;
        const bool locked = KeyringRead::isLocked(read);
        self->m_readingKeyring = false;
        self->m_signatureField->setEnabled(true);
        self->m_signatureField->field()->setPlaceholder(locked ? TokenConnectionModel::lockedPlaceholder : YourlsPaneModel::placeholder);
        // Only a locked keyring replaces the status; after any other read the earlier message
        // stays.
        if (locked) self->m_statusMessage = KeyringRead::unlockMessage(QStringLiteral("YOURLS"));
        self->m_signature = KeyringRead::secret(read).value_or(QString());
        // Equal texts make the button say "Test" until the field is edited.
        self->m_savedSignature = self->m_signature;
        self->m_signatureField->setText(self->m_signature);
        self->refresh();
    });
}

void YourlsPane::testConnection() {
    ++m_loadGeneration; // a read still on its way would bring back the signature stored before this one
    // The read made stale above returns before it re-enables the field, so that has to happen here
    // or the field would stay disabled.
    if (m_readingKeyring) {
        m_readingKeyring = false;
        m_signatureField->setEnabled(true);
        m_signatureField->field()->setPlaceholder(YourlsPaneModel::placeholder);
    }
    // The signature is stored before the test, whatever the test then finds.
    if (m_module) m_module->saveSignature(m_signature);
    m_savedSignature = m_signature;
    // Set before refresh, which disables the button and so prevents a second test from being
    // started with it.
    m_isTesting = true;
    m_statusMessage = YourlsPaneModel::testing;
    refresh();
    if (!m_module) {
        m_statusMessage = YourlsPaneModel::unavailable;
        m_isTesting = false;
        refresh();
        return;
    }
    // The module is the request's context, so the test finishes even when the pane goes; a gone pane is left alone.
    QPointer<YourlsPane> self = this;
    // Must precede the test: the pane writes address edits to the configuration only, so the
    // module is handed the current section here.
    m_module->apply(m_configManager.config().yourls); // the address just saved
    m_module->testConnection(m_module.get(), [self](Result<void, YourlsError> result) {
        if (!self) return;
        self->m_statusMessage = result ? YourlsPaneModel::connected : result.error().description();
        self->m_isTesting = false;
        self->refresh();
    });
}

// Derives the whole connection row from m_statusMessage, m_isTesting and the two signatures. It
// observes nothing, so every change to one of them needs a call afterwards.
void YourlsPane::refresh() {
    m_connection->setLook(YourlsPaneModel::look(m_statusMessage));
    m_connection->setTesting(m_isTesting);
    m_connection->button()->setText(YourlsPaneModel::buttonTitle(m_signature, m_savedSignature));
    m_connection->button()->setEnabled(YourlsPaneModel::canTest(m_signature, m_isTesting));
}
