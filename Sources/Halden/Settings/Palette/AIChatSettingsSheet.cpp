/*
 * Builds the prompt editor and the provider and model menus and keeps them in step with the
 * configuration in both directions. An edit goes straight into updateConfig(), and configChanged
 * runs showStoredValues(), which sets the widgets from what is stored. Changes made elsewhere
 * therefore appear here by the same path.
 */
#include "Halden/Settings/Palette/AIChatSettingsSheet.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/Palette/AIChatSettingsModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"

#include <QVBoxLayout>

// The Done function looks up the dismiss action only when it is called; while the base class is
// being constructed, this object is not yet complete.
AIChatSettingsSheet::AIChatSettingsSheet(ConfigManager& configManager, QWidget* parent)
    // A footer with Done and no save action: every field is written as it changes.
    : QNSheetView(QStringLiteral("Prompt and Provider"), QStringLiteral("Done"), QStringLiteral("Done"), false, false,
                  [this] { qnSheetDismiss(this)(); }, {}, parent),
      m_config(configManager) {
    const AIProcessingConfig ai = m_config.config().aiProcessing;

    auto* promptCard = new QNSettingsCard;
    m_prompt = new QNTextEditor(80);
    m_prompt->setMaximumHeight(160);
    // Set before textEdited is connected below, so filling the editor cannot write to the
    // configuration.
    m_prompt->setText(ai.paletteChatSystemPrompt);
    m_prompt->setAccessibleName(QStringLiteral("System Prompt"));
    promptCard->addWidget(new QNSheetField(QStringLiteral("System Prompt"), std::nullopt, m_prompt));
    addContent(promptCard);
    connect(m_prompt, &QNTextEditor::textEdited, this, [this](const QString& text) {
        m_config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.paletteChatSystemPrompt = text; });
    });

    auto* choices = new QNSettingsCard;
    m_provider = new QNMenuButton(AIChatSettingsModel::providerOptions(ai), AIChatSettingsModel::providerSelection(ai),
                                  QNMenuButton::dropdownStyle());
    m_provider->setAccessibleName(QStringLiteral("Provider"));
    choices->addWidget(new QNSheetField(QStringLiteral("Provider"), std::nullopt, leadingRow(m_provider)));
    // Starts without options; showStoredValues() at the end of the constructor fills it, since its
    // content depends on the resolved provider.
    m_model = new QNMenuButton({}, QString(), QNMenuButton::dropdownStyle());
    m_model->setAccessibleName(QStringLiteral("Model"));
    // The field holds the label and the menu together, so hiding it removes both.
    m_modelField = new QNSheetField(QStringLiteral("Model"), std::nullopt, leadingRow(m_model));
    choices->addWidget(m_modelField);
    addContent(choices);
    contentLayout()->addStretch(1);

    connect(m_provider, &QNMenuButton::selectionEdited, this, [this](const QVariant& value) {
        // "Default" arrives as an empty string, which chooseProvider() stores as no override.
        m_config.updateConfig([&](HaldenConfig& c) { AIChatSettingsModel::chooseProvider(c.aiProcessing, value.toString()); });
    });
    connect(m_model, &QNMenuButton::selectionEdited, this, [this](const QVariant& value) {
        m_config.updateConfig([&](HaldenConfig& c) { AIChatSettingsModel::chooseModel(c.aiProcessing, value.toString()); });
    });
    connect(&m_config, &ConfigManager::configChanged, this, &AIChatSettingsSheet::showStoredValues);
    showStoredValues();
}

void AIChatSettingsSheet::showStoredValues() {
    const AIProcessingConfig ai = m_config.config().aiProcessing;
    // Typing comes back here through configChanged. The comparison leaves the editor alone when it
    // already holds the stored text, so it is not refilled at every keystroke.
    if (m_prompt->text() != ai.paletteChatSystemPrompt) m_prompt->setText(ai.paletteChatSystemPrompt);
    // Options go in before the selection, which may name an entry that only the new list has.
    m_provider->setOptions(AIChatSettingsModel::providerOptions(ai));
    m_provider->setSelection(AIChatSettingsModel::providerSelection(ai));
    // Visibility and options follow the resolved provider, so choosing another provider updates
    // the model menu in the same pass.
    m_modelField->setVisible(AIChatSettingsModel::showsModelField(ai));
    m_model->setOptions(AIChatSettingsModel::modelOptions(ai));
    m_model->setSelection(AIChatSettingsModel::modelSelection(ai));
}
