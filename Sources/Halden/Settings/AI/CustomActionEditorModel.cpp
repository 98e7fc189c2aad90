/*
 * Turns a stored custom action into editable fields and back. The constructor copies an existing
 * action into the public fields, or leaves their defaults for a new one; the page changes them
 * directly, and build() assembles a fresh action from them. Optional settings are unfolded into
 * plain fields on the way in and folded again on the way out, so the two conversions must stay in
 * step.
 */
#include "Halden/Settings/AI/CustomActionEditorModel.h"

#include "AITextProcessing/BuiltInActions.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "HaldenCore/Core/TextTrim.h"

// The values are the strings stored in an action's outputMode. The first entry is also the
// fallback of outputModeFooter(), so the order matters.
const QList<CustomActionEditorModel::OutputModeOption>& CustomActionEditorModel::outputModes() {
    static const QList<OutputModeOption> modes{
        {QStringLiteral("replaceClipboard"), QStringLiteral("Paste / Replace Selection"),
         QStringLiteral("Types the result over your current selection (or copies it to the clipboard when nothing is selected).")},
        {QStringLiteral("showPreview"), QStringLiteral("Show Preview"),
         QStringLiteral("Opens a floating panel with the result so you can read and copy it.")},
        {QStringLiteral("explainedPreview"), QStringLiteral("Preview with Explanation"),
         QStringLiteral("The AI returns a short explanation plus the result. The panel shows the explanation as a header, and the "
                        "Copy button copies only the result. The result is also placed on the clipboard automatically, so you "
                        "can press Esc and paste right away. Great for commands and snippets.")},
    };
    return modes;
}

CustomActionEditorModel::CustomActionEditorModel(std::optional<CustomAIAction> existing, QList<AIProviderEntry> providers,
                                                 QList<UserConstant> userConstants)
    : m_existing(std::move(existing)), m_providers(std::move(providers)), m_userConstants(std::move(userConstants)) {
    if (!m_existing) return;
    const CustomAIAction& a = *m_existing;
    name = a.displayName;
    actionDescription = a.actionDescription;
    systemPrompt = a.systemPrompt;
    outputMode = a.outputMode;
    keyCode = a.keyCode;
    modifiers = a.modifiers.value_or(ModifierSet());
    providerOverrideId = a.providerOverrideId;
    modelOverride = a.modelOverride;
    promptForInput = a.promptForInput;
    askQuestions = a.askQuestions;
    numberOfVersions = a.numberOfVersions;
    // A missing list means every constant is used, while a present one, even if empty, means
    // exactly those ids. That is why useAllConstants is separate from the selection.
    if (a.constantIds) {
        useAllConstants = false;
        selectedConstantIds = *a.constantIds;
        // Keeps the first occurrence of each id and so the order of choice; setConstantSelected()
        // then prevents new duplicates.
        selectedConstantIds.removeDuplicates();
    }
}

QString CustomActionEditorModel::title(bool isEdit) {
    return isEdit ? QStringLiteral("Edit Action") : QStringLiteral("Add Custom Action");
}

QString CustomActionEditorModel::saveLabel(bool isEdit) { return isEdit ? QStringLiteral("Save") : QStringLiteral("Add"); }

bool CustomActionEditorModel::isValid() const {
    return !TextTrim::spacesAndTabs(name).isEmpty() && !TextTrim::spacesAndTabs(systemPrompt).isEmpty();
}

QString CustomActionEditorModel::outputModeFooter() const {
    for (const OutputModeOption& o : outputModes())
        if (o.value == outputMode) return o.footer;
    // An outputMode that matches no known value gets the footer of the first mode.
    return outputModes().first().footer;
}

QString CustomActionEditorModel::versionsSubtitle() const {
    if (numberOfVersions == 1) return QStringLiteral("The response is delivered directly.");
    // With numberOfVersions at 3 this reads "You pick one of 3 versions from a floating panel."
    return QStringLiteral("You pick one of %1 versions from a floating panel.").arg(numberOfVersions);
}

// An action counts as built in when its id is found in the catalogue, so a new action, having no
// id yet, cannot be reset.
bool CustomActionEditorModel::canResetToDefault() const {
    return m_existing && BuiltInActions::action(m_existing->id).has_value();
}

void CustomActionEditorModel::resetToDefault() {
    if (!m_existing) return;
    // Replaces the instructions alone; name, shortcut and the other fields keep their edits, and
    // nothing is stored until the built action is saved.
    if (const auto builtIn = BuiltInActions::action(m_existing->id)) systemPrompt = builtIn->systemPrompt;
}

void CustomActionEditorModel::setConstantSelected(const QString& id, bool on) {
    if (on && !selectedConstantIds.contains(id)) selectedConstantIds.append(id);
    if (!on) selectedConstantIds.removeAll(id);
}

std::optional<AIProviderEntry> CustomActionEditorModel::modelSourceProvider() const {
    if (m_providers.isEmpty()) return std::nullopt;
    if (providerOverrideId)
        for (const AIProviderEntry& p : m_providers)
            if (p.id == *providerOverrideId) return p;
    // Reached without an override, or with one whose provider is no longer in the list; both use
    // the first provider.
    return m_providers.first();
}

bool CustomActionEditorModel::showsModelField() const {
    const auto source = modelSourceProvider();
    // A single model leaves nothing to choose, so the field needs at least two.
    return source && source->models.size() >= 2;
}

CustomAIAction CustomActionEditorModel::build() const {
    CustomAIAction a;
    // An edited action keeps its id, so it can still be matched to the stored one; a new action
    // gets a fresh id.
    a.id = m_existing ? m_existing->id : AIProcessingPaneModel::newIdentifier();
    a.displayName = TextTrim::spacesAndTabs(name).toString();
    a.actionDescription = TextTrim::spacesAndTabs(actionDescription).toString();
    a.systemPrompt = systemPrompt.trimmed();
    a.outputMode = outputMode;
    a.keyCode = keyCode;
    // Modifiers mean nothing without a key, so they stay unset; the constructor reads that back as
    // an empty set.
    if (keyCode) a.modifiers = modifiers;
    a.providerOverrideId = providerOverrideId;
    a.modelOverride = modelOverride;
    a.promptForInput = promptForInput;
    a.askQuestions = askQuestions;
    a.numberOfVersions = numberOfVersions;
    // Left unset when all constants are used, even if ids are still selected here.
    if (!useAllConstants) a.constantIds = selectedConstantIds;
    return a;
}
