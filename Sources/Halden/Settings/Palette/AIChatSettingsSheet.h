#pragma once

#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

class ConfigManager;
class QNMenuButton;
class QNTextEditor;

// "Prompt and Provider": the system prompt, provider and model of the palette's AI answer. Every field writes the
// configuration as it changes, so "Done" only closes the page; the menus follow the configuration at once.
class AIChatSettingsSheet : public QNSheetView {
    Q_OBJECT
public:
    explicit AIChatSettingsSheet(ConfigManager& configManager, QWidget* parent = nullptr);

    QNTextEditor* promptEditor() const { return m_prompt; }
    QNMenuButton* providerMenu() const { return m_provider; }
    QNMenuButton* modelMenu() const { return m_model; }
    QWidget* modelField() const { return m_modelField; }

private:
    void showStoredValues();

    ConfigManager& m_config;
    QNTextEditor* m_prompt;
    QNMenuButton* m_provider;
    QNMenuButton* m_model;
    QWidget* m_modelField;
};
