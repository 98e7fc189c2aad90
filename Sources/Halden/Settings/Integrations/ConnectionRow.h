#pragma once

#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <optional>

class QNSettingsAccentButton;
class QNSpinner;

// How the "Connection" row of an integration pane looks in one state.
struct ConnectionLook {
    QString icon;
    std::optional<QNColorToken> color; // none: the row's default
    QString subtitle;
};

// The "Connection" row of an integration pane: the state's icon and text, then a small spinner while a test
// runs and the button that starts one. The pane decides when the button is enabled.
class ConnectionRow : public QNSettingsRow {
    Q_OBJECT
public:
    ConnectionRow(const ConnectionLook& initial, const QString& buttonLabel, QWidget* parent = nullptr);
    ConnectionRow(const QString& title, const ConnectionLook& initial, const QString& buttonLabel, QWidget* parent = nullptr);

    void setLook(const ConnectionLook& look);
    void setTesting(bool testing);
    QString statusText() const;
    QNSettingsAccentButton* button() const { return m_button; }
    QNSpinner* spinner() const { return m_spinner; }

private:
    QNSettingsAccentButton* m_button;
    QNSpinner* m_spinner;
};
