#pragma once

#include "Halden/Settings/Voice/VoiceTranscriptionPaneModel.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QWidget>

class QNSettingsAccentButton;
class QNSettingsRow;

// The colour token of a tone.
const QNColorToken& voicePaneColor(VoiceTranscriptionPaneModel::Tone tone);

// "Dictation Engine": icon, subtitle and Start or Restart after the engine's state.
class EngineRowView : public QWidget {
    Q_OBJECT
public:
    explicit EngineRowView(QWidget* parent = nullptr);

    void present(const VoiceTranscriptionPaneModel::EngineRow& row);
    const VoiceTranscriptionPaneModel::EngineRow& shown() const { return m_shown; }
    QNSettingsRow* row() const { return m_row; }
    QNSettingsAccentButton* button() const { return m_button; } // null while the state has none

Q_SIGNALS:
    void startRequested();
    void restartRequested();

private:
    QNSettingsRow* m_row;
    QNSettingsAccentButton* m_button = nullptr;
    VoiceTranscriptionPaneModel::EngineRow m_shown;
    bool m_hasShown = false;
};

// A permission: granted, or what is missing with the button that leads to it.
class PermissionRowView : public QWidget {
    Q_OBJECT
public:
    explicit PermissionRowView(VoiceTranscriptionPaneModel::Permission permission, QWidget* parent = nullptr);

    VoiceTranscriptionPaneModel::Permission permission() const { return m_permission; }
    void present(bool granted);
    void present(const VoiceTranscriptionPaneModel::PermissionRow& row);
    const VoiceTranscriptionPaneModel::PermissionRow& shown() const { return m_shown; }
    QNSettingsRow* row() const { return m_row; }
    QNSettingsAccentButton* button() const { return m_button; } // null while granted

Q_SIGNALS:
    void requested();

private:
    VoiceTranscriptionPaneModel::Permission m_permission;
    QNSettingsRow* m_row;
    QNSettingsAccentButton* m_button = nullptr;
    VoiceTranscriptionPaneModel::PermissionRow m_shown;
    bool m_hasShown = false;
};
