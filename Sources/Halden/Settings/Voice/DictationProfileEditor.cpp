/*
 * Builds the sheet that edits one dictation profile, and the page of choices that it opens for the
 * shortcut behavior and the AI mode. The controls write into m_model.draft, and refresh() then
 * brings the titles, footers, menus and visible blocks in line with that draft, the model store
 * and the engine state. Both choice pages write into the same draft, so a choice made there is
 * still pending when the page closes. The profile reaches the caller when save() hands it to
 * m_onSave; Cancel dismisses the sheet without that call.
 */
#include "Halden/Settings/Voice/DictationProfileEditor.h"

#include "Halden/Settings/ShortcutBehaviorDiagram.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr qreal inset = 48;
using EM = DictationProfileEditorModel;

// Puts widgets into one holder without gaps, so that a divider and the field below it can be shown
// or hidden with a single setVisible(). The layout makes the holder their parent, and the caller
// must place the holder itself in a layout or card.
QWidget* stack(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : widgets) layout->addWidget(w);
    return holder;
}

// Gives no label when no key is set, even if modifiers are present. A key without stored modifiers
// is shown with an empty modifier set.
std::optional<QString> keyLabel(const DictationProfile& draft) {
    if (!draft.keyCode) return std::nullopt;
    return ModifierDisplayHelper::displayString(*draft.keyCode, draft.modifiers.value_or(ModifierSet()));
}

// The empty text stands for "the engine's own" (no model or language code is empty).
std::optional<QString> optionalText(const QVariant& value) {
    // An invalid QVariant also converts to an empty string and so gives nullopt.
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The inverse of optionalText(): nullopt becomes "" for the menu, and "" becomes nullopt again
// when picked, while a value such as "en" passes through unchanged both ways.
QVariant variant(const std::optional<QString>& text) { return text.value_or(QString()); }

} // namespace

// --- choice page -----------------------------------------------------------------------------------------------

ProfileChoicePage::ProfileChoicePage(const QString& title, const QVariant& selection, const QList<QNChoiceOption>& options,
                                     std::function<void(const QVariant&)> write, Preview preview, QWidget* parent)
    : QWidget(parent) {
    // The write callback runs on each choice, so Done has nothing to store and merely closes the
    // page.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The dismiss action is looked up when the button is pressed, not here, where the page is
    // still being constructed.
    m_sheet = new QNSheetView(title, QStringLiteral("Done"), QString(), false, false, [this] { qnSheetDismiss(this)(); });
    QNChoiceList::PreviewBuilder builder;
    // Without a preview function the builder stays empty and the list is created with no preview
    // builder.
    if (preview)
        builder = [this, preview, selection](const QVariant& value) {
            // The selection captured here is the one the page opened with; later changes are
            // applied by the handler below. Views are appended in the order they are built, and
            // that handler relies on it to match m_previews[i] with options[i].
            QWidget* view = preview(value, value == selection);
            m_previews.append(view);
            return view;
        };
    m_choices = new QNChoiceList(selection, options, builder);
    // The lambda copies write, options and preview, because the constructor's reference parameters
    // may be gone by the time a choice is made.
    connect(m_choices, &QNChoiceList::selectionEdited, this, [this, write, options, preview](const QVariant& value) {
        write(value);
        if (!preview) return;
        // The loop stops at the shorter of the two lists, and the cast skips previews that aren't
        // diagrams. With three options and the second one picked, index 1 gets true and indexes 0
        // and 2 get false.
        for (qsizetype i = 0; i < m_previews.size() && i < options.size(); ++i)
            if (auto* diagram = qobject_cast<ShortcutBehaviorDiagram*>(m_previews[i])) diagram->setSelected(options[i].value == value);
    });
    m_sheet->addContent(m_choices);
    m_sheet->contentLayout()->addStretch(1);
    column->addWidget(m_sheet);
}

// --- editor ----------------------------------------------------------------------------------------------------

DictationProfileEditor::DictationProfileEditor(const DictationProfile& profile, bool isNew, OndelEngineStore& store, OndelEngine& engine,
                                               ConfigManager& configManager, std::function<void(const DictationProfile&)> onSave,
                                               QWidget* parent)
    : QNSheetView(DictationProfileEditorModel(profile, isNew, {}).title(), QStringLiteral("Cancel"), QStringLiteral("Save"), true, true,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_model(profile, isNew, configManager.shortcutOverrides()), m_store(store), m_engine(engine), m_configManager(configManager),
      m_onSave(std::move(onSave)) {
    // The base class is constructed before m_model, so the sheet's title had to come from a
    // temporary model; from here on m_model exists and supplies the starting values of the
    // controls.
    auto* card = new QNSettingsCard;
    m_name = new QNLineEdit;
    m_name->setPlaceholder(QStringLiteral("e.g. Dictate with Correction"));
    m_name->setText(m_model.draft.name);
    m_name->setAccessibleName(QStringLiteral("Name"));
    card->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
    // textEdited isn't emitted by setText(), so filling in the profile's name above causes no
    // write to the draft. The refresh after each edit brings the Save button's state up to date.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.draft.name = text;
        refresh();
    });

    // The recorder keeps asking the draft for its key and modifiers through the first two
    // callbacks, so the draft remains the one source. The last callback reads the config and
    // overrides at the moment it is called, so a conflict is judged against current shortcuts, not
    // those from when the sheet opened.
    m_recorder = new ShortcutRecorderView(
        [this] { return m_model.draft.keyCode; }, [this] { return m_model.draft.modifiers.value_or(ModifierSet()); },
        [this](std::optional<quint16> key, ModifierSet modifiers) {
            m_model.setShortcut(key, modifiers);
            refresh();
        },
        [this](quint16 key, ModifierSet modifiers) {
            return DictationProfilesModel::conflict(m_model.draft, key, modifiers, m_configManager.config(),
                                                    m_configManager.shortcutOverrides());
        });
    card->addDivider(inset);
    card->addRow(new QNSettingsRow(QStringLiteral("command"), std::nullopt, QStringLiteral("Shortcut"), std::nullopt, m_recorder));

    m_behaviorRow = new QNSettingsNavigationRow(QStringLiteral("hand.tap"), std::nullopt, QStringLiteral("Shortcut Behavior"), std::nullopt,
                                                EM::shortcutModeTitle(m_model.draft.shortcutMode));
    card->addDivider(inset);
    card->addWidget(m_behaviorRow);
    connect(m_behaviorRow, &QAbstractButton::clicked, this, &DictationProfileEditor::showBehavior);

    // Enum values travel as ints inside QVariants, and the handler casts them back; the segment
    // values and that cast must therefore use the same enum.
    m_intent = new QNSegmentedControl({{int(DictationIntent::dictation), QStringLiteral("Dictation")},
                                       {int(DictationIntent::screenAwareWriting), QStringLiteral("Screen-Aware Writing")}},
                                      int(m_model.draft.intent), QStringLiteral("Dictation intent"));
    m_intentField = new QNSheetField(QStringLiteral("Intent"), m_model.intentFooter(), m_intent);
    card->addDivider(inset);
    card->addWidget(m_intentField);
    connect(m_intent, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) {
        m_model.draft.intent = DictationIntent(v.toInt());
        refresh();
    });

    m_aiModeRow = new QNSettingsNavigationRow(QStringLiteral("sparkles"), std::nullopt, QStringLiteral("AI Mode"), std::nullopt,
                                              EM::aiModeTitle(m_model.draft.postProcessingMode));
    card->addDivider(inset);
    card->addWidget(m_aiModeRow);
    connect(m_aiModeRow, &QAbstractButton::clicked, this, &DictationProfileEditor::showAIMode);
    addContent(card);

    auto* advancedContent = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advancedContent);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    advancedColumn->setSpacing(16);
    // These three builders create controls that refresh() dereferences, so they have to run before
    // the first refresh at the end of the constructor.
    advancedColumn->addWidget(buildTranscriptionCard());
    advancedColumn->addWidget(buildAIContextCard());
    advancedColumn->addWidget(buildDeliveryCard());
    addContent(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("voice.profile"), advancedContent));
    contentLayout()->addStretch(1);

    // The factory reads the draft when it runs, so the page starts from the choice held at that
    // time. The diagrams also take their key label from the draft's shortcut, including one
    // recorded but not yet saved.
    m_behaviorPage = qnSheet(this, 520, 420, {}, [this]() -> QWidget* {
        return new ProfileChoicePage(
            QStringLiteral("Shortcut Behavior"), int(m_model.draft.shortcutMode), EM::behaviorOptions(),
            [this](const QVariant& v) {
                m_model.draft.shortcutMode = TranscriptionShortcutMode(v.toInt());
                refresh();
            },
            [this](const QVariant& value, bool selected) -> QWidget* {
                return new ShortcutBehaviorDiagram(TranscriptionShortcutMode(value.toInt()), selected, keyLabel(m_model.draft));
            });
    });
    // Works like the behavior page, but passes no preview.
    m_aiModePage = qnSheet(this, 520, 420, {}, [this]() -> QWidget* {
        return new ProfileChoicePage(QStringLiteral("AI Mode"), int(m_model.draft.postProcessingMode), EM::aiModeOptions(),
                                     [this](const QVariant& v) {
                                         m_model.draft.postProcessingMode = TranscriptionPostProcessingMode(v.toInt());
                                         refresh();
                                     });
    });

    // Installed models and the engine's state can change while the sheet is open; a full refresh
    // updates the menus and the footer that depend on them. A config change concerns just the
    // recorder here, because its conflict check reads the config.
    connect(&m_store, &OndelEngineStore::modelsChanged, this, &DictationProfileEditor::refresh);
    connect(&m_engine, &OndelEngine::stateChanged, this, &DictationProfileEditor::refresh);
    connect(&m_configManager, &ConfigManager::configChanged, m_recorder, &ShortcutRecorderView::refresh);
    // Comes last because it needs every control in place; it also fills the model and language
    // menus, which were created without options.
    refresh();
}

QWidget* DictationProfileEditor::buildTranscriptionCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Transcription"));
    m_modelMenu = new QNMenuButton({}, variant(m_model.draft.ondelModel), QNMenuButton::dropdownStyle());
    m_modelMenu->setAccessibleName(QStringLiteral("Speech Model"));
    m_modelField = new QNSheetField(QStringLiteral("Speech Model"), EM::modelFooter(false), m_modelMenu);
    card->addWidget(m_modelField);
    // Another model may change whether a language has to be shown, so refresh() asks the model
    // again after the draft is updated.
    connect(m_modelMenu, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) {
        m_model.draft.ondelModel = optionalText(v);
        refresh();
    });

    m_languageMenu = new QNMenuButton({}, variant(m_model.draft.ondelLanguage), QNMenuButton::dropdownStyle());
    m_languageMenu->setAccessibleName(QStringLiteral("Language"));
    // The divider is part of the block so that no stray line remains when the language is hidden.
    // Hiding the block doesn't clear the draft's language.
    m_languageBlock = stack({new QNSettingsRowDivider(inset),
                             new QNSheetField(QStringLiteral("Language"), QStringLiteral("Some models can't detect the language and need it set."),
                                              m_languageMenu)});
    card->addWidget(m_languageBlock);
    connect(m_languageMenu, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { m_model.draft.ondelLanguage = optionalText(v); });

    m_cleanup = new QNSheetToggle(QStringLiteral("Engine Cleanup"),
                                  QStringLiteral("Apply the engine's own replacements, modes and rewrite before the AI pass."),
                                  m_model.draft.useOndelProcessing);
    card->addDivider(inset);
    card->addWidget(m_cleanup);
    connect(m_cleanup, &QNSheetToggle::isOnEdited, this, [this](bool on) { m_model.draft.useOndelProcessing = on; });
    return card;
}

// The pointer to member lets one function wire any bool of the profile: it reads the starting
// value through it, and the handler writes to the same field later. The title doubles as the
// lookup key for contextToggle(), so each row needs a different title, or the later one would
// replace the earlier in the map.
QNSheetToggle* DictationProfileEditor::contextRow(const QString& title, const std::optional<QString>& footer, bool DictationProfile::*field) {
    auto* toggle = new QNSheetToggle(title, footer, m_model.draft.*field);
    connect(toggle, &QNSheetToggle::isOnEdited, this, [this, field](bool on) { m_model.draft.*field = on; });
    m_contextToggles.insert(title, toggle);
    return toggle;
}

QWidget* DictationProfileEditor::buildAIContextCard() {
    auto* card = new QNSettingsCard(QStringLiteral("AI Context"));
    m_prompt = new QNTextEditor(90);
    m_prompt->setText(m_model.draft.customPrompt);
    card->addWidget(new QNSheetField(QStringLiteral("Custom Prompt"),
                                     QStringLiteral("Replaces the built-in prompt. Leave empty to use the default."), m_prompt));
    // Connected after the text is set, because QPlainTextEdit emits textChanged for programmatic
    // changes too. refresh() doesn't write to this editor, so typing isn't disturbed by cursor
    // jumps.
    connect(m_prompt->editor(), &QPlainTextEdit::textChanged, this, [this] { m_model.draft.customPrompt = m_prompt->text(); });
    card->addDivider(inset);
    card->addWidget(contextRow(QStringLiteral("Window Info"), QStringLiteral("The frontmost app and window title."),
                               &DictationProfile::contextWindowInfo));
    card->addDivider(inset);
    card->addWidget(contextRow(QStringLiteral("Selected Text"), std::nullopt, &DictationProfile::contextSelectedText));
    card->addDivider(inset);
    card->addWidget(contextRow(QStringLiteral("Clipboard"), std::nullopt, &DictationProfile::contextClipboard));
    card->addDivider(inset);
    card->addWidget(contextRow(QStringLiteral("Screen Text (OCR)"), QStringLiteral("Reads text on screen. Needs Screen Recording permission."),
                               &DictationProfile::contextScreenOCR));
    // Kept so that refresh() can hide the whole card when the model says AI context doesn't apply;
    // the draft's context flags keep their values meanwhile.
    m_aiContext = card;
    return card;
}

QWidget* DictationProfileEditor::buildDeliveryCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Delivery"));
    m_delivery = new QNSegmentedControl({{int(TranscriptionDeliveryMode::paste), QStringLiteral("Paste")},
                                         {int(TranscriptionDeliveryMode::clipboard), QStringLiteral("Copy to Clipboard")}},
                                        int(m_model.draft.deliveryMode), QStringLiteral("Delivery"));
    card->addWidget(new QNSheetField(QStringLiteral("Deliver Text"), std::nullopt, m_delivery));
    // The refresh re-evaluates whether Keep in Clipboard is shown for the new delivery mode.
    connect(m_delivery, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) {
        m_model.draft.deliveryMode = TranscriptionDeliveryMode(v.toInt());
        refresh();
    });
    m_keep = new QNSheetToggle(QStringLiteral("Keep in Clipboard"), QStringLiteral("Leave the text on the clipboard after pasting."),
                               m_model.draft.keepInClipboard);
    m_keepBlock = stack({new QNSettingsRowDivider(inset), m_keep});
    card->addWidget(m_keepBlock);
    connect(m_keep, &QNSheetToggle::isOnEdited, this, [this](bool on) { m_model.draft.keepInClipboard = on; });
    return card;
}

// An unknown title gives a null pointer, so a caller must use the exact title that was passed to
// contextRow().
QNSheetToggle* DictationProfileEditor::contextToggle(const QString& title) const { return m_contextToggles.value(title); }

// Carries state from the draft, the store and the engine to the controls, and doesn't assign to
// the draft itself. The name, the prompt and the toggles aren't set here: they take their value
// from the draft once, at construction, and from then on the user's edits flow the other way. A
// new path that changes those draft fields in code would have to update their controls too.
void DictationProfileEditor::refresh() {
    const DictationProfile& draft = m_model.draft;
    setSaveDisabled(!m_model.canSave());
    setSaveOnReturn(m_model.saveOnReturn());
    m_behaviorRow->setValue(EM::shortcutModeTitle(draft.shortcutMode));
    m_aiModeRow->setValue(EM::aiModeTitle(draft.postProcessingMode));
    m_intent->setSelection(int(draft.intent));
    if (QNLabel* footer = m_intentField->footerLabel()) footer->setText(m_model.intentFooter());
    m_recorder->refresh();

    // The options are replaced before the selection is set, so that the selection is applied to
    // the current list. An unset model is passed as the empty string, the value that
    // optionalText() maps back.
    m_modelMenu->setOptions(m_model.modelOptions(m_store.installedModels()));
    m_modelMenu->setSelection(variant(draft.ondelModel));
    if (QNLabel* footer = m_modelField->footerLabel()) footer->setText(EM::modelFooter(m_engine.state().isRunning()));
    // This uses the store's full models() list, whereas the model menu above is built from
    // installedModels().
    const bool language = m_model.showsLanguage(m_store.models());
    m_languageBlock->setVisible(language);
    // The language options are rebuilt just while the block is shown; a hidden menu keeps its old
    // list until a refresh shows it again.
    if (language) {
        m_languageMenu->setOptions(m_model.languageOptions(m_store.models()));
        m_languageMenu->setSelection(variant(draft.ondelLanguage));
    }
    m_aiContext->setVisible(m_model.showsAIContext());
    m_delivery->setSelection(int(draft.deliveryMode));
    m_keepBlock->setVisible(m_model.showsKeepInClipboard());
}

// Checks canSave() again, so a call that doesn't come through an enabled Save button can't pass on
// an invalid draft. The draft takes over the model's saved() form, the callback receives a local
// copy of it, and the sheet is dismissed last, after the callback has returned. An empty m_onSave
// is skipped, since calling an empty std::function throws.
void DictationProfileEditor::save() {
    if (!m_model.canSave()) return;
    const DictationProfile saved = m_model.saved();
    m_model.draft = saved;
    if (m_onSave) m_onSave(saved);
    qnSheetDismiss(this)();
}

// Just presents the sheet set up in the constructor; its factory lambda supplies the page.
void DictationProfileEditor::showBehavior() { m_behaviorPage->setPresented(true); }

void DictationProfileEditor::showAIMode() { m_aiModePage->setPresented(true); }
