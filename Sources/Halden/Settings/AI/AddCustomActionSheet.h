#pragma once

#include "Halden/Settings/AI/CustomActionEditorModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>

class ConfigManager;
class QNLineEdit;
class QNMenuButton;
class QNSettingsStepper;
class QNTextEditor;
class QVBoxLayout;
class ShortcutRecorderView;

// The page that creates or edits one AI action. It edits a private copy; Save hands one finished action to
// `onSave` and closes the page, Cancel closes it with nothing stored.
class AddCustomActionSheet : public QNSheetView {
    Q_OBJECT
public:
    using OnSave = std::function<void(const CustomAIAction&)>;
    AddCustomActionSheet(ConfigManager& config, std::optional<CustomAIAction> existing, QList<AIProviderEntry> providers,
                         QList<UserConstant> userConstants, OnSave onSave, QWidget* parent = nullptr);

    CustomActionEditorModel& model() { return m_model; }
    QNLineEdit* nameField() const { return m_name; }
    QNTextEditor* promptEditor() const { return m_prompt; }
    QNMenuButton* outputModeMenu() const { return m_outputMode; }
    QNSettingsStepper* versionsStepper() const { return m_versions; }
    QAbstractButton* resetButton() const { return m_reset; }
    QNSheetToggle* useAllConstantsToggle() const { return m_useAll; }
    QWidget* constantsCard() const { return m_constantsCard; }
    QWidget* providerCard() const { return m_providerCard; }
    QNMenuButton* providerMenu() const { return m_provider; }
    QWidget* modelField() const { return m_modelField; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    void save();

private:
    void refresh();
    void rebuildConstantToggles();
    void rebuildModelMenu();

    ConfigManager& m_config;
    CustomActionEditorModel m_model;
    OnSave m_onSave;
    QNLineEdit* m_name = nullptr;
    QNLineEdit* m_description = nullptr;
    QNTextEditor* m_prompt = nullptr;
    QAbstractButton* m_reset = nullptr;
    QNMenuButton* m_outputMode = nullptr;
    QNSheetField* m_outputField = nullptr;
    QNSettingsStepper* m_versions = nullptr;
    QWidget* m_constantsCard = nullptr;
    QNSheetToggle* m_useAll = nullptr;
    QVBoxLayout* m_constantToggles = nullptr;
    QWidget* m_providerCard = nullptr;
    QNMenuButton* m_provider = nullptr;
    QWidget* m_modelField = nullptr;
    QNMenuButton* m_modelMenu = nullptr;
    ShortcutRecorderView* m_recorder = nullptr;
};

// The page of the global style rules: one editor bound straight to the configuration; Done and Cancel only close.
class GlobalStyleRulesSheet : public QNSheetView {
    Q_OBJECT
public:
    explicit GlobalStyleRulesSheet(ConfigManager& config, QWidget* parent = nullptr);
    QNTextEditor* editor() const { return m_editor; }

private:
    QNTextEditor* m_editor;
};
