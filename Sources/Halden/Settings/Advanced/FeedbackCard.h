#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class ConfigManager;
class ConnectionRow;
class FeedbackConnection;
class QNSettingsSecureField;
class QNSettingsTextField;

// The Advanced pane's "Feedback" card and its footnote: the feedback host (written as typed), the access token
// (saved to the keyring through the feedback service, never shown again) and the connection test.
class FeedbackCard : public QWidget {
    Q_OBJECT
public:
    FeedbackCard(ConfigManager& configManager, std::shared_ptr<FeedbackConnection> feedback, QWidget* parent = nullptr);

    // Saves a typed token (when not blank), applies the host and asks the server; one at a time.
    void saveAndTestFeedback();

    bool isTesting() const { return m_isTesting; }
    std::optional<QString> status() const { return m_status; }
    QNSettingsTextField* hostField() const { return m_host; }
    QNSettingsSecureField* tokenField() const { return m_token; }
    ConnectionRow* connectionRow() const { return m_connection; }

private:
    void finishTest(bool canSubmit);
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<FeedbackConnection> m_feedback;
    std::optional<QString> m_status;
    bool m_isTesting = false;
    QNSettingsTextField* m_host;
    QNSettingsSecureField* m_token;
    ConnectionRow* m_connection;
};
