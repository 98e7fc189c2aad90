/*
 * Lets the user set the feedback host and token and test them, keeping the widgets in step with
 * the configuration and the feedback connection. Edits to the host go straight to ConfigManager,
 * while a token leaves its field only through saveAndTestFeedback. Signals from the configuration,
 * the token field and the connection all end in refresh, which recomputes the display from current
 * state. A test runs through callbacks that may arrive after the card is destroyed, so they hold
 * the connection strongly and the card weakly.
 */
#include "Halden/Settings/Advanced/FeedbackCard.h"

#include "Halden/Settings/Advanced/AdvancedPaneModel.h"
#include "Halden/Settings/Advanced/FeedbackConnection.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

#include <QPointer>
#include <QVBoxLayout>

namespace APM = AdvancedPaneModel;

FeedbackCard::FeedbackCard(ConfigManager& configManager, std::shared_ptr<FeedbackConnection> feedback, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_feedback(std::move(feedback)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* card = new QNSettingsCard(QStringLiteral("Feedback"));
    m_host = card->addRow(new QNSettingsTextField(QStringLiteral("globe"), std::nullopt, QStringLiteral("Feedback Host"),
                                                  QStringLiteral("https://feedback.example.com/quorlin"), true,
                                                  configManager.config().feedback.baseURL, 280));
    card->addDivider();
    m_token = card->addRow(new QNSettingsSecureField(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("Access Token"),
                                                     QString(), QString(), false));
    m_token->field()->setFixedWidth(280);
    card->addDivider();
    m_connection = card->addRow(new ConnectionRow({QStringLiteral("exclamationmark.bubble"), std::nullopt, APM::notTested},
                                                  APM::testButtonLabel(QString())));
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(APM::feedbackFooter));

    connect(m_host, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.feedback.baseURL = text; });
    });
    // A change made elsewhere shows here; the field's own writes leave it as typed.
    connect(&m_configManager, &ConfigManager::configChanged, this, [this] {
        const QString stored = m_configManager.config().feedback.baseURL;
        if (m_host->text() != stored) m_host->setText(stored);
        refresh();
    });
    connect(m_token, &QNSettingsSecureField::textEdited, this, &FeedbackCard::refresh);
    connect(m_token->field(), &QLineEdit::returnPressed, this, &FeedbackCard::saveAndTestFeedback);
    connect(m_connection->button(), &QAbstractButton::clicked, this, &FeedbackCard::saveAndTestFeedback);
    connect(m_feedback.get(), &FeedbackConnection::changed, this, &FeedbackCard::refresh);
    // The rows were built with neutral texts; this first call brings in the saved token's origin
    // and the keyring's state.
    refresh();
}

void FeedbackCard::saveAndTestFeedback() {
    // Return in the token field comes here without passing the button, so disabling the button is
    // not enough to keep a second test from starting.
    if (m_isTesting) return;
    m_isTesting = true;
    // A field of nothing but spaces becomes empty here and takes the path without a save, testing
    // the token already stored.
    const QString token = m_token->text().trimmed();
    QPointer<FeedbackCard> self(this);
    // The service and kit outlive the card; a test keeps running when the pane goes and leaves a gone card alone.
    const std::shared_ptr<FeedbackConnection> feedback = m_feedback;
    // Captures copies and not `this`, because it may run from the save callback when the card is
    // gone.
    const auto check = [self, feedback] {
        // The host has to be applied before isAvailable is asked, so that the answer is about the
        // host now configured. An unavailable service ends as a failed test without asking the
        // server.
        feedback->apply(false);
        if (!feedback->isAvailable()) {
            if (self) self->finishTest(false);
            return;
        }
        feedback->canSubmit([self](bool ok) {
            if (self) self->finishTest(ok);
        });
    };
    if (token.isEmpty()) {
        m_status = APM::checking;
        refresh();
        check();
        return;
    }
    m_status = APM::saving;
    refresh();
    feedback->saveToken(token, [self, feedback, check](FeedbackConnection::SaveResult result) {
        if (result != FeedbackConnection::SaveResult::saved) {
            if (!self) return;
            // The token stays in the field for another try.
            self->m_isTesting = false;
            self->m_status = APM::saveFailure(result);
            self->refresh();
            return;
        }
        if (self) {
            // Cleared before refresh, which reads the field to choose the button's label and the
            // placeholder.
            self->m_token->setText(QString());
            self->m_status = APM::checking;
            self->refresh();
        }
        // Outside the test for the card: a token that was saved is applied even if the pane has
        // closed meanwhile.
        check();
    });
}

void FeedbackCard::finishTest(bool canSubmit) {
    m_isTesting = false;
    m_status = canSubmit ? APM::connected : APM::cannotSend;
    refresh();
}

// Writes to widgets only and leaves the configuration alone, so calling it from configChanged
// starts no loop. With a token saved for this host and an empty field the button reads "Test"; one
// typed character makes it "Save & Test".
void FeedbackCard::refresh() {
    const std::optional<QString> origin = m_feedback->tokenOrigin();
    const bool hasToken = APM::hasTokenForHost(origin, m_configManager.config().feedback.baseURL);
    const QString field = m_token->text();
    m_token->field()->setPlaceholder(APM::tokenPlaceholder(origin, hasToken, m_feedback->keyringState()));
    m_connection->setLook({QStringLiteral("exclamationmark.bubble"), std::nullopt,
                           APM::connectionText(origin, hasToken, field, m_isTesting, m_status)});
    m_connection->setTesting(m_isTesting);
    m_connection->button()->setText(APM::testButtonLabel(field));
    m_connection->button()->setEnabled(APM::canTest(field, hasToken, m_isTesting));
}
