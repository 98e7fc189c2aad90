/*
 * Builds two settings pages. The action page fills its fields from a CustomActionEditorModel; each
 * edit goes back into that model, and refresh() or one of the rebuild methods then updates what
 * depends on it. Nothing reaches the caller until save() builds the action and hands it to the
 * callback. Some cards are created only when there is something to choose, so the pointers to
 * their controls can be null. The style rules page has no such model and writes to the
 * configuration on each edit.
 */
#include "Halden/Settings/AI/AddCustomActionSheet.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The base class is initialised first, so `existing` is still intact when the title and save label
// ask has_value(); only then is it moved into the model. The two lambdas given to the base use
// members that aren't built yet and so must not run before construction ends.
AddCustomActionSheet::AddCustomActionSheet(ConfigManager& config, std::optional<CustomAIAction> existing,
                                           QList<AIProviderEntry> providers, QList<UserConstant> userConstants, OnSave onSave,
                                           QWidget* parent)
    : QNSheetView(CustomActionEditorModel::title(existing.has_value()), QStringLiteral("Cancel"),
                  CustomActionEditorModel::saveLabel(existing.has_value()), true, false, [this] { qnSheetDismiss(this)(); },
                  [this] { save(); }, parent),
      m_config(config), m_model(std::move(existing), std::move(providers), std::move(userConstants)), m_onSave(std::move(onSave)) {
    // Name and description.
    auto* names = new QNSettingsCard;
    m_name = new QNLineEdit;
    m_name->setPlaceholder(QStringLiteral("e.g. Fix Spelling & Grammar"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setText(m_model.name);
    // textEdited fires for typing, not for setText(), so filling the field above doesn't come back
    // here as an edit. The refresh lets Save follow the model's validity as the name changes.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.name = t; refresh(); });
    names->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
    m_description = new QNLineEdit;
    m_description->setPlaceholder(QStringLiteral("Brief description shown in the command palette"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setText(m_model.actionDescription);
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.actionDescription = t; });
    names->addWidget(new QNSheetField(QStringLiteral("Description"), QStringLiteral("Helps users understand what this action does when searching for it."),
                                      m_description));
    addContent(names);

    // Instructions.
    auto* instructions = new QNSettingsCard;
    m_prompt = new QNTextEditor(160);
    m_prompt->setText(m_model.systemPrompt);
    connect(m_prompt, &QNTextEditor::textEdited, this, [this](const QString& t) { m_model.systemPrompt = t; refresh(); });
    instructions->addWidget(new QNSheetField(QStringLiteral("System Instructions"),
                                             QStringLiteral("Paste the full system prompt here. The selected / clipboard text is automatically appended as the user message."),
                                             m_prompt));
    // Decided once, while the page is built. Without a default to return to there is no button,
    // and resetButton() returns null.
    if (m_model.canResetToDefault()) {
        auto* reset = new AccentTextButton(QStringLiteral("Reset to Default"));
        reset->setFont(QNFonts::system(11));
        connect(reset, &QAbstractButton::clicked, this, [this] {
            m_model.resetToDefault();
            // The editor keeps its own text, so changing the model alone would leave the old
            // prompt on screen.
            m_prompt->setText(m_model.systemPrompt);
            refresh();
        });
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 16, 10);
        layout->addWidget(reset);
        layout->addStretch(1);
        instructions->addWidget(row);
        m_reset = reset;
    }
    addContent(instructions);

    // Output and behaviour.
    auto* behaviour = new QNSettingsCard;
    QList<QNOption> modes;
    for (const auto& m : CustomActionEditorModel::outputModes()) modes.append({m.value, m.label});
    m_outputMode = new QNMenuButton(modes, m_model.outputMode, QNMenuButton::dropdownStyle());
    m_outputMode->setAccessibleName(QStringLiteral("Output Mode"));
    connect(m_outputMode, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { m_model.outputMode = v.toString(); refresh(); });
    m_outputField = new QNSheetField(QStringLiteral("Output Mode"), m_model.outputModeFooter(), leadingRow(m_outputMode));
    behaviour->addWidget(m_outputField);
    auto* ask = new QNSheetToggle(QStringLiteral("Ask Clarifying Questions"),
                                  QStringLiteral("When enabled, the AI analyzes the input and asks relevant questions one at a time before generating responses."),
                                  m_model.askQuestions);
    connect(ask, &QNSheetToggle::isOnEdited, this, [this](bool on) { m_model.askQuestions = on; });
    behaviour->addWidget(ask);
    m_versions = new QNSettingsStepper(QString(), std::nullopt, QStringLiteral("Response Versions"), m_model.versionsSubtitle(),
                                       m_model.numberOfVersions, 1, 6, 1, QString());
    connect(m_versions, &QNSettingsStepper::valueEdited, this, [this](qint64 v) { m_model.numberOfVersions = v; refresh(); });
    behaviour->addWidget(m_versions);
    auto* prompt = new QNSheetToggle(QStringLiteral("Prompt for Input"), QStringLiteral("When enabled, a text input popup appears before processing."),
                                     m_model.promptForInput);
    connect(prompt, &QNSheetToggle::isOnEdited, this, [this](bool on) { m_model.promptForInput = on; });
    behaviour->addWidget(prompt);
    addContent(behaviour);

    // Constants.
    if (!m_model.userConstants().isEmpty()) {
        // Built only when the user has constants. Otherwise m_useAll, m_constantToggles and
        // m_constantsCard stay null, and rebuildConstantToggles() returns at once.
        auto* card = new QNSettingsCard;
        m_useAll = new QNSheetToggle(QStringLiteral("Use all constants"), std::nullopt, m_model.useAllConstants);
        // Only the flag changes here; the individually selected ids are left alone. Select two
        // constants, switch this on and off again, and the rebuilt toggles show the same two as
        // selected.
        connect(m_useAll, &QNSheetToggle::isOnEdited, this, [this](bool on) { m_model.useAllConstants = on; rebuildConstantToggles(); });
        card->addWidget(m_useAll);
        auto* toggles = new QWidget;
        m_constantToggles = new QVBoxLayout(toggles);
        m_constantToggles->setContentsMargins(0, 0, 0, 0);
        m_constantToggles->setSpacing(0);
        card->addWidget(toggles);
        card->addWidget(new QNSettingsFooterText(QStringLiteral("Choose which user constants are included as context for this action.")));
        m_constantsCard = card;
        addContent(card);
        rebuildConstantToggles();
    }

    // Shortcut.
    auto* shortcut = new QNSettingsCard;
    // Handed to the conflict check as the action to leave out, so that an edited action needn't
    // clash with its own stored shortcut. A new action has no id to exclude.
    const QString excluding = m_model.existing() ? m_model.existing()->id : QString();
    // The recorder reads the shortcut through the first two callbacks and stores it through the
    // third, so the model holds the value and the recorder must be refreshed after a change. The
    // callbacks capture `this` and reach m_recorder through it, which is assigned only once the
    // recorder's constructor has returned.
    m_recorder = new ShortcutRecorderView(
        [this] { return m_model.keyCode; }, [this] { return m_model.modifiers; },
        [this](std::optional<quint16> key, ModifierSet mods) {
            m_model.keyCode = key;
            m_model.modifiers = mods;
            m_recorder->refresh();
        },
        [this, excluding](quint16 key, ModifierSet mods) {
            // The configuration and the overrides are read at each check, not copied when the page
            // opens, so shortcuts changed meanwhile count.
            return ShortcutConflictChecker::conflictName(key, mods, excluding, m_config.config(), m_config.shortcutOverrides());
        });
    shortcut->addWidget(new QNSettingsRow(QStringLiteral("command"), std::nullopt, QStringLiteral("Shortcut"), std::nullopt, m_recorder));
    shortcut->addWidget(new QNSettingsFooterText(
        QStringLiteral("Optional. Click the field and press a key combination to record a shortcut, or press Backspace to clear.")));
    addContent(shortcut);

    // Provider and model.
    if (!m_model.providers().isEmpty()) {
        // With no providers this card is left out and its menus stay null; the overrides in the
        // model then keep the values they came with.
        auto* card = new QNSettingsCard;
        QList<QNOption> options{{QString(), QStringLiteral("Default")}};
        for (const AIProviderEntry& p : m_model.providers()) options.append({p.id, p.name});
        m_provider = new QNMenuButton(options, m_model.providerOverrideId.value_or(QString()), QNMenuButton::dropdownStyle());
        m_provider->setAccessibleName(QStringLiteral("Provider"));
        connect(m_provider, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) {
            const QString id = v.toString();
            // The menu's Default entry carries an empty id, which the model stores as no override.
            // A stored empty string would be a different state from nullopt, so the conversion is
            // made here and again for the model menu.
            m_model.providerOverrideId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
            rebuildModelMenu();
        });
        card->addWidget(new QNSheetField(QStringLiteral("Provider"), std::nullopt, leadingRow(m_provider)));
        // Starts without entries. rebuildModelMenu() fills it below, after m_modelField exists,
        // because that method uses the field without checking it.
        m_modelMenu = new QNMenuButton({}, QString(), QNMenuButton::dropdownStyle());
        m_modelMenu->setAccessibleName(QStringLiteral("Model"));
        connect(m_modelMenu, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) {
            const QString model = v.toString();
            m_model.modelOverride = model.isEmpty() ? std::nullopt : std::optional<QString>(model);
        });
        m_modelField = new QNSheetField(QStringLiteral("Model"), std::nullopt, leadingRow(m_modelMenu));
        card->addWidget(m_modelField);
        m_providerCard = card;
        addContent(card);
        rebuildModelMenu();
    }
    contentLayout()->addStretch(1);
    // Brings Save, the footer and the versions stepper in line with the starting values. It uses
    // m_outputField and m_versions unchecked, so it must come after both are created.
    refresh();
}

// Empties the list and creates one toggle per constant, or none while all constants are used. The
// old toggles are deleted immediately, so this must not be called from a signal of one of them;
// the "use all" toggle may call it because it sits outside this layout.
void AddCustomActionSheet::rebuildConstantToggles() {
    if (!m_constantToggles) return;
    while (QLayoutItem* item = m_constantToggles->takeAt(0)) {
        // A layout item doesn't own its widget, so both have to be deleted. Without the first
        // delete the old toggle would stay on the page, outside the layout.
        delete item->widget();
        delete item;
    }
    if (m_model.useAllConstants) return;
    for (const UserConstant& c : m_model.userConstants()) {
        auto* toggle = new QNSettingsToggle(QString(), std::nullopt, c.key + QStringLiteral(": ") + c.value, std::nullopt,
                                            m_model.selectedConstantIds.contains(c.id));
        // The id is captured by value because `c` ends with its loop pass, while the toggle lives
        // on.
        connect(toggle, &QNSettingsToggle::isOnEdited, this, [this, id = c.id](bool on) { m_model.setConstantSelected(id, on); });
        m_constantToggles->addWidget(toggle);
    }
}

// Run after each provider change, since the provider decides whether the model field shows and
// which models it lists. With no source provider only Default is left. The options go in before
// the selection, so the selection is applied to the new list.
void AddCustomActionSheet::rebuildModelMenu() {
    if (!m_modelMenu) return;
    m_modelField->setVisible(m_model.showsModelField());
    QList<QNOption> options{{QString(), QStringLiteral("Default")}};
    if (const auto source = m_model.modelSourceProvider())
        for (const QString& m : source->models) options.append({m, m});
    m_modelMenu->setOptions(options);
    m_modelMenu->setSelection(m_model.modelOverride.value_or(QString()));
}

// Updates what depends on several fields at once: whether Save is enabled, the output mode footer,
// and the versions stepper with its subtitle. The footer and subtitle labels are optional in their
// rows, hence the null checks.
void AddCustomActionSheet::refresh() {
    setSaveDisabled(!m_model.isValid());
    if (auto* footer = m_outputField->footerLabel()) footer->setText(m_model.outputModeFooter());
    m_versions->setVisible(m_model.showsVersions());
    if (auto* subtitle = m_versions->label()->subtitleLabel()) subtitle->setText(m_model.versionsSubtitle());
}

void AddCustomActionSheet::save() {
    // save() is public, so it can be called while the Save button is disabled.
    if (!m_model.isValid()) return;
    // A combination staged but not confirmed (or refused) would be dropped silently: the field says why instead,
    // and the sheet stays until the user confirms one or records again.
    if (m_recorder->isRecording() || m_recorder->unsavedReason()) {
        // Recording with no key pressed yet holds nothing to lose, so it is cancelled and saving
        // goes on. Recording with a pending key returns, and so does a reason left over after
        // recording has stopped.
        if (m_recorder->isRecording() && !m_recorder->pendingKeyCode()) m_recorder->cancelRecording();
        else return;
    }
    // The action, the callback and the dismiss action are copied to locals before the callback
    // runs. The callback may change settings and lead to this page being destroyed; after it, no
    // member is touched.
    const CustomAIAction action = m_model.build();
    const OnSave onSave = m_onSave;
    QNSheetDismissAction dismiss = qnSheetDismiss(this);
    if (onSave) onSave(action);
    dismiss();
}

// Both header buttons get the same closing action, because by then the edits are already in the
// configuration and Cancel has nothing to undo.
GlobalStyleRulesSheet::GlobalStyleRulesSheet(ConfigManager& config, QWidget* parent)
    : QNSheetView(QStringLiteral("Global Style Rules"), QStringLiteral("Cancel"), QStringLiteral("Done"), false, false,
                  [this] { qnSheetDismiss(this)(); }, [this] { qnSheetDismiss(this)(); }, parent) {
    auto* card = new QNSettingsCard;
    m_editor = new QNTextEditor(120);
    m_editor->editor()->setAccessibleName(QStringLiteral("Global Style Rules"));
    m_editor->setText(config.config().aiProcessing.globalStyleRules);
    ConfigManager* manager = &config;
    connect(m_editor, &QNTextEditor::textEdited, this, [manager](const QString& text) {
        // The inner lambda holds `text` by reference, which relies on updateConfig() running it
        // before it returns. The manager is kept as a bare pointer and has to outlive the page.
        manager->updateConfig([&](HaldenConfig& c) { c.aiProcessing.globalStyleRules = text; });
    });
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_editor);
    card->addWidget(padded);
    addContent(card);
    addContent(new QNSettingsFooterText(QStringLiteral("Appended to every AI action's system prompt. Leave empty to disable.")));
    contentLayout()->addStretch(1);
}
