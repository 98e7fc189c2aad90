#pragma once

#include "WritingTools/TypingPractice.h"

#include <QWidget>

#include <functional>

class ConfigManager;
class HaldenHUD;
class QLabel;
class QNSegmentedControl;
class QNSettingsAccentButton;
class QNSettingsCard;
class QNSettingsRow;
class QNTextEditor;
class TypingRecordingSession;

// The "My Typing" tab: the practice language and "Start Recording"; while recording the passage, the editor it is
// typed into, the progress, "Skip Passage" and "Save"; the stored profile's summary and "Delete Recording".
class TypingRecordingView : public QWidget {
    Q_OBJECT
public:
    // Asks before the profile is deleted; true deletes.
    using Confirm = std::function<bool(QWidget* parent)>;

    TypingRecordingView(TypingRecordingSession& session, ConfigManager& configManager, HaldenHUD& hud,
                        Confirm confirmDelete = {}, QWidget* parent = nullptr);

    TypingPractice::Language language() const { return m_language; }
    void setLanguage(TypingPractice::Language language);
    QNTextEditor* editor() const { return m_editor; }
    QNSettingsAccentButton* saveButton() const { return m_save; }
    QNSettingsAccentButton* startButton() const { return m_start; }
    QNSettingsRow* startRow() const { return m_startRow; }
    QNSettingsRow* summaryRow() const { return m_summary; }
    QNSettingsRow* statusRow() const { return m_status; }
    QLabel* passageLabel() const { return m_passage; }

    void startRecording();
    void skipPassage();
    void save();
    void deleteProfile();
    // Brings every row in line with the session and the stored profile.
    void render();

private:
    void typed(const QString& text);

    TypingRecordingSession& m_session;
    ConfigManager& m_configManager;
    HaldenHUD& m_hud;
    Confirm m_confirmDelete;
    TypingPractice::Language m_language = TypingPractice::Language::english;

    QNSettingsCard* m_idleCard = nullptr;
    QNSegmentedControl* m_languagePicker = nullptr;
    QNSettingsRow* m_startRow = nullptr;
    QNSettingsAccentButton* m_start = nullptr;
    QNSettingsCard* m_recordingCard = nullptr;
    QLabel* m_passage = nullptr;
    QNTextEditor* m_editor = nullptr;
    QLabel* m_placeholder = nullptr;
    QNSettingsRow* m_status = nullptr;
    QNSettingsAccentButton* m_save = nullptr;
    QNSettingsCard* m_profileCard = nullptr;
    QNSettingsRow* m_summary = nullptr;
    QNSettingsCard* m_deleteCard = nullptr;
};
