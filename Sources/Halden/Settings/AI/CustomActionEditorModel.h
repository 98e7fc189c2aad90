#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QString>
#include <QStringList>

#include <optional>

// The state of the custom action editor: a private copy of every field, filled from the action being edited,
// turned into one finished action on save. Nothing here writes the configuration.
class CustomActionEditorModel {
public:
    struct OutputModeOption {
        QString value;
        QString label;
        QString footer;
    };
    static const QList<OutputModeOption>& outputModes();

    CustomActionEditorModel(std::optional<CustomAIAction> existing, QList<AIProviderEntry> providers,
                            QList<UserConstant> userConstants);

    // Fields, as the page edits them.
    QString name;
    QString actionDescription;
    QString systemPrompt;
    QString outputMode = QStringLiteral("replaceClipboard");
    std::optional<quint16> keyCode;
    ModifierSet modifiers;
    std::optional<QString> providerOverrideId;
    std::optional<QString> modelOverride;
    bool promptForInput = false;
    bool askQuestions = false;
    qint64 numberOfVersions = 1;
    QStringList selectedConstantIds; // in the order they were chosen
    bool useAllConstants = true;

    const std::optional<CustomAIAction>& existing() const { return m_existing; }
    const QList<AIProviderEntry>& providers() const { return m_providers; }
    const QList<UserConstant>& userConstants() const { return m_userConstants; }

    bool isEdit() const { return m_existing.has_value(); }
    static QString title(bool isEdit);
    static QString saveLabel(bool isEdit);
    QString title() const { return title(isEdit()); }
    QString saveLabel() const { return saveLabel(isEdit()); }
    // Name and instructions each hold something other than spaces and tabs.
    bool isValid() const;
    QString outputModeFooter() const;
    bool showsVersions() const { return outputMode != QLatin1String("explainedPreview"); }
    QString versionsSubtitle() const;
    // An edited built-in action offers its catalogue instructions back.
    bool canResetToDefault() const;
    void resetToDefault();
    void setConstantSelected(const QString& id, bool on);
    // The entry whose models the "Model" field offers, and whether that field shows.
    std::optional<AIProviderEntry> modelSourceProvider() const;
    bool showsModelField() const;

    // The finished action (validity is the caller's test).
    CustomAIAction build() const;

private:
    std::optional<CustomAIAction> m_existing;
    QList<AIProviderEntry> m_providers;
    QList<UserConstant> m_userConstants;
};
