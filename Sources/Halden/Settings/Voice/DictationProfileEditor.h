/*
 * Declares the two pages for working on one dictation profile: a choice page that passes each pick
 * to a callback, and an editor sheet that gathers changes in a DictationProfileEditorModel draft.
 * The editor keeps the draft, the services it was given and pointers to its fields side by side,
 * so that the cards can be built by separate methods and brought in line with the draft by
 * refresh(). Most accessors only expose the built widgets.
 */
#pragma once

#include "Halden/Settings/Voice/DictationProfileEditorModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>

class ConfigManager;
class OndelEngine;
class OndelEngineStore;
class QNChoiceList;
class QNLineEdit;
class QNMenuButton;
class QNPagePresented;
class QNSegmentedControl;
class QNSettingsNavigationRow;
class QNTextEditor;
class ShortcutBehaviorDiagram;
class ShortcutRecorderView;

// A page of choice cards over one value: each choice is written at once; "Done" closes the page.
class ProfileChoicePage : public QWidget {
    Q_OBJECT
public:
    using Preview = std::function<QWidget*(const QVariant& value, bool selected)>;
    // The option lists in DictationProfileEditorModel hold enum values as ints, so a caller using
    // them passes the selection as an int as well and casts back in `write`.
    ProfileChoicePage(const QString& title, const QVariant& selection, const QList<QNChoiceOption>& options,
                      std::function<void(const QVariant&)> write, Preview preview = {}, QWidget* parent = nullptr);

    QNSheetView* sheet() const { return m_sheet; }
    QNChoiceList* choices() const { return m_choices; }
    // The preview built for each option, in option order (none without a preview).
    QList<QWidget*> previews() const { return m_previews; }

private:
    QNSheetView* m_sheet;
    QNChoiceList* m_choices;
    QList<QWidget*> m_previews;
};

// The page that adds or edits one dictation profile. It works on a draft; only Save hands the profile (its name
// trimmed) to `onSave` and closes the page.
class DictationProfileEditor : public QNSheetView {
    Q_OBJECT
public:
    // The store, engine and config manager are kept as references and must outlive the page. The
    // profile is copied into the draft, so the caller's object may go away.
    DictationProfileEditor(const DictationProfile& profile, bool isNew, OndelEngineStore& store, OndelEngine& engine,
                           ConfigManager& configManager, std::function<void(const DictationProfile&)> onSave,
                           QWidget* parent = nullptr);

    // Const on purpose of the type: callers can read the draft here but change it only through the
    // page.
    const DictationProfileEditorModel& model() const { return m_model; }
    void save();
    void showBehavior();
    void showAIMode();

    QNLineEdit* nameField() const { return m_name; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QNSettingsNavigationRow* behaviorRow() const { return m_behaviorRow; }
    QNSegmentedControl* intentControl() const { return m_intent; }
    QNSheetField* intentField() const { return m_intentField; }
    QNSettingsNavigationRow* aiModeRow() const { return m_aiModeRow; }
    QNMenuButton* modelMenu() const { return m_modelMenu; }
    QNSheetField* modelField() const { return m_modelField; }
    QWidget* languageBlock() const { return m_languageBlock; }
    QNMenuButton* languageMenu() const { return m_languageMenu; }
    QNSheetToggle* cleanupToggle() const { return m_cleanup; }
    QWidget* aiContextCard() const { return m_aiContext; }
    QNTextEditor* promptEditor() const { return m_prompt; }
    QNSheetToggle* contextToggle(const QString& title) const;
    QNSegmentedControl* deliveryControl() const { return m_delivery; }
    QWidget* keepInClipboardBlock() const { return m_keepBlock; }
    QNSheetToggle* keepInClipboardToggle() const { return m_keep; }
    QNPagePresented* behaviorPage() const { return m_behaviorPage; }
    QNPagePresented* aiModePage() const { return m_aiModePage; }

private:
    QWidget* buildTranscriptionCard();
    QWidget* buildAIContextCard();
    QWidget* buildDeliveryCard();
    // The pointer to member lets one builder serve several bool fields of the profile, for example
    // &DictationProfile::contextClipboard.
    QNSheetToggle* contextRow(const QString& title, const std::optional<QString>& footer, bool DictationProfile::*field);
    void refresh();

    DictationProfileEditorModel m_model;
    OndelEngineStore& m_store;
    OndelEngine& m_engine;
    ConfigManager& m_configManager;
    std::function<void(const DictationProfile&)> m_onSave;
    // The widget pointers start null, so code that runs while the cards are still being built
    // finds null for a widget not made yet.
    QNLineEdit* m_name = nullptr;
    ShortcutRecorderView* m_recorder = nullptr;
    QNSettingsNavigationRow* m_behaviorRow = nullptr;
    QNSheetField* m_intentField = nullptr;
    QNSegmentedControl* m_intent = nullptr;
    QNSettingsNavigationRow* m_aiModeRow = nullptr;
    QNSheetField* m_modelField = nullptr;
    QNMenuButton* m_modelMenu = nullptr;
    QWidget* m_languageBlock = nullptr;
    QNMenuButton* m_languageMenu = nullptr;
    QNSheetToggle* m_cleanup = nullptr;
    QWidget* m_aiContext = nullptr;
    QNTextEditor* m_prompt = nullptr;
    // A hash holds one toggle per key, so two context rows under the same key would leave only the
    // later one reachable.
    QHash<QString, QNSheetToggle*> m_contextToggles;
    QNSegmentedControl* m_delivery = nullptr;
    QWidget* m_keepBlock = nullptr;
    QNSheetToggle* m_keep = nullptr;
    QNPagePresented* m_behaviorPage = nullptr;
    QNPagePresented* m_aiModePage = nullptr;
};
