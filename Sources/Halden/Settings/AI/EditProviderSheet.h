/*
 * Declares the edit page as a sheet that owns its EditProviderModel and keeps plain pointers to
 * the controls it has to update later. User edits flow through the model, and refresh brings the
 * model's state back into the controls.
 */
#pragma once

#include "Halden/Settings/AI/EditProviderModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

class AISetupModel;
class ModelPicker;
class QNLabel;
class QNLineEdit;
class QNSettingsAccentButton;
class QNSettingsRow;
class QNSheetToggle;
class StatusLine;
class QAbstractButton;

// The page that edits one configured provider: name, endpoint and key (written at once), connection test, model
// list and default model, "Use This Model", "Enabled", ChatGPT's fast mode, and removal or sign-out.
class EditProviderSheet : public QNSheetView {
    Q_OBJECT
public:
    // The entry is copied where it is needed, so the reference has to be valid only during the
    // call. The setup object must live as long as the page.
    EditProviderSheet(AISetupModel& setup, const AIProviderEntry& entry, QWidget* parent = nullptr);

    EditProviderModel* model() const { return m_model; }
    // Null for a ChatGPT entry, as are the endpoint, key, test button and test status below.
    QNLineEdit* nameField() const { return m_name; }
    QNLineEdit* endpointField() const { return m_endpoint; }
    QNLineEdit* keyField() const { return m_key; }
    QNSettingsAccentButton* testButton() const { return m_test; }
    StatusLine* testStatus() const { return m_testStatus; }
    QAbstractButton* fetchButton() const { return m_fetch; }
    QNLabel* modelStatus() const { return m_modelStatus; }
    QNLabel* fetchErrorLabel() const { return m_fetchError; }
    QNSettingsRow* activeRow() const { return m_activeRow; }
    QNSettingsAccentButton* removeButton() const { return m_remove; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    AISetupModel& m_setup;
    QString m_id;
    // Has no initialiser because the constructor sets it before anything reads it; the page is its
    // QObject parent.
    EditProviderModel* m_model;
    QNLabel* m_headerSubtitle = nullptr;
    QNLineEdit* m_name = nullptr;
    QNLineEdit* m_endpoint = nullptr;
    QNLineEdit* m_key = nullptr;
    QNSettingsAccentButton* m_test = nullptr;
    StatusLine* m_testStatus = nullptr;
    ModelPicker* m_picker = nullptr;
    QNLabel* m_modelStatus = nullptr;
    QNLineEdit* m_modelField = nullptr;
    // Points to a FetchButton, a class known only to the source file.
    QAbstractButton* m_fetch = nullptr;
    QNLabel* m_fetchError = nullptr;
    // Stays null for kinds other than ChatGPT.
    QNSheetToggle* m_fastMode = nullptr;
    QNSettingsRow* m_activeRow = nullptr;
    QWidget* m_inUse = nullptr;
    QNSettingsAccentButton* m_useModel = nullptr;
    QNSheetToggle* m_enabled = nullptr;
    QNSettingsAccentButton* m_remove = nullptr;
};
