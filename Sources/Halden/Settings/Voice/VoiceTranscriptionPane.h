/*
 * Declares the settings widget that ties the configuration, the dictation engine and the engine's
 * store together behind a row of tabs. Outside effects go through a replaceable Environment, so a
 * caller can supply its own permission checks, sound lookup and import. The object keeps a little
 * state of its own (current tab, permission flags, import result, microphone lookup) next to raw
 * pointers to its parts, and the public accessors only read those fields. Wording and row choices
 * live as plain functions in VoiceTranscriptionPaneModel.
 */
#pragma once

#include "VoiceTranscription/Ondel/StandaloneOndelImport.h"
#include "Halden/Settings/Voice/OndelInsightsTab.h"
#include "HaldenCore/Sections/DictationProfile.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QSet>
#include <QWidget>

#include <expected>
#include <functional>
#include <optional>

class HaldenConfig;
// Incomplete here, which is enough to declare searchRows with a QList of it. Code that calls
// searchRows needs the full definition.
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class DictationProfilesCard;
class EngineRowView;
class OndelEngine;
class OndelEngineStore;
// This declaration alone would not do for Environment, which names the nested
// OndelInsightsTabView::Loader. A nested type needs the complete class, so the include of
// OndelInsightsTab.h has to stay.
class OndelInsightsTabView;
class OndelLanguageRow;
class OndelVocabularyTabView;
class PaneShortcutsSection;
class PermissionRowView;
class QNPagePresented;
class QNSegmentedControl;
class QNSettingsAccentButton;
class QNSettingsAdvanced;
class QNSettingsCard;
class QNSettingsNavigationRow;
class QNSettingsPicker;
class QNSettingsRow;
class QNSettingsToggle;
class QVBoxLayout;

// The pages the pane can show; a new pane starts on dictation, the default of m_tab.
enum class VoiceTranscriptionSettingsTab { dictation, vocabulary, insights };

// Settings > Voice Transcription: dictation on or off, the engine's state with Start and Restart, what dictation
// still lacks, the engine's vocabulary, insights and settings pages, the longest recording, the import from the
// standalone engine and the permissions. Switches write the configuration; the dictation module follows it.
class VoiceTranscriptionPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    using ImportDone = std::function<void(std::expected<StandaloneOndelImport::Summary, StandaloneOndelImport::Failure>)>;

    // Every outside effect; empty members take the application's.
    struct Environment {
        // Null selects the application's engine. The pane holds its engine as a reference, so the
        // choice has to be made during construction and cannot change afterwards.
        OndelEngine* engine = nullptr;
        std::function<bool()> accessibilityAuthorized;
        // Returns nothing, unlike requestScreenRecording, so the outcome can only be learnt by
        // asking accessibilityAuthorized again.
        std::function<void()> requestAccessibility;
        std::function<bool()> screenRecordingAuthorized;
        std::function<bool()> requestScreenRecording;
        // Whether the desktop has sound settings to open, and opening them (false when that failed).
        std::function<bool()> soundSettingsAvailable;
        std::function<bool()> openSoundInputSettings;
        // Asks the sound server for a microphone off the main thread; `done` gets what a person reads about it.
        std::function<void(QObject* context, std::function<void(QString)> done)> describeMissingMicrophone;
        std::function<void(const QString&)> showError;
        std::function<bool()> importAvailable;
        // The outcome arrives through ImportDone, as either a Summary or a Failure, and not as a
        // return value. Code after the call must not assume that the import has ended.
        std::function<void(OndelEngine&, QObject* context, ImportDone)> runImport;
        OndelInsightsTabView::Loader insightsLoader;
    };

    explicit VoiceTranscriptionPane(ConfigManager& configManager, QWidget* parent = nullptr);
    // The environment is taken by value, so the pane keeps its own copy of the callbacks. Whatever
    // those callbacks capture must live as long as they can still be called.
    VoiceTranscriptionPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);
    ~VoiceTranscriptionPane() override;

    // Dereferences m_store without a check. That field has no default value, so the constructor
    // must set it before anything calls this.
    OndelEngineStore& store() const { return *m_store; }
    VoiceTranscriptionSettingsTab tab() const { return m_tab; }
    void setTab(VoiceTranscriptionSettingsTab tab);
    // Gives the stored flag and asks the system nothing. It is false on a new pane until a check
    // sets it, and a permission changed outside shows up only after the next check.
    bool accessibilityAuthorized() const { return m_accessibility; }
    bool screenRecordingAuthorized() const { return m_screenRecording; }
    bool isImporting() const { return m_isImporting; }
    // Empty means that there is no import result to show. The model's importSubtitle then gives
    // its hint; any text present replaces that hint.
    const std::optional<QString>& importResult() const { return m_importResult; }

    // What the buttons and the application's activation do.
    void refreshPermissions();
    void runImport();
    void requestScreenRecording();
    void openMicrophoneSettings();
    void showEngineSettings();
    // Brings every part in line with the configuration, the engine and the store now.
    void render();

    // The accessors from here on hand out the pane's own pointers without giving up the parts. All
    // but m_tabs start as null, so a part that has not been built reads as null.
    QNSegmentedControl* tabs() const { return m_tabs; }
    QWidget* dictationTab() const { return m_dictation; }
    QNSettingsCard* banner() const { return m_banner; }
    EngineRowView* bannerEngineRow() const { return m_bannerEngine; }
    PermissionRowView* bannerMicrophoneRow() const { return m_bannerMicrophone; }
    PermissionRowView* bannerAccessibilityRow() const { return m_bannerAccessibility; }
    QNSettingsToggle* enableToggle() const { return m_enable; }
    QWidget* engineRowsBlock() const { return m_engineRows; }
    QNSettingsNavigationRow* vocabularyRow() const { return m_vocabularyRow; }
    QNSettingsNavigationRow* speechModelRow() const { return m_speechModelRow; }
    OndelLanguageRow* languageRow() const { return m_languageRow; }
    QNSettingsNavigationRow* soundsRow() const { return m_soundsRow; }
    QNPagePresented* modelsPage() const { return m_modelsPage; }
    QNPagePresented* soundsPage() const { return m_soundsPage; }
    QWidget* enabledGroup() const { return m_enabledGroup; }
    PaneShortcutsSection* shortcuts() const { return m_shortcuts; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    EngineRowView* advancedEngineRow() const { return m_advancedEngine; }
    QNSettingsPicker* durationPicker() const { return m_duration; }
    QWidget* importBlock() const { return m_importBlock; }
    QNSettingsRow* importRow() const { return m_importRow; }
    QNSettingsAccentButton* importButton() const { return m_importButton; }
    QWidget* engineSettingsBlock() const { return m_engineSettingsBlock; }
    QNSettingsNavigationRow* engineSettingsRow() const { return m_engineSettingsRow; }
    PermissionRowView* permissionsMicrophoneRow() const { return m_cardMicrophone; }
    PermissionRowView* permissionsAccessibilityRow() const { return m_cardAccessibility; }
    PermissionRowView* permissionsScreenRow() const { return m_cardScreen; }
    QWidget* unavailableBlock() const { return m_unavailable; }
    EngineRowView* unavailableEngineRow() const { return m_unavailableEngine; }
    OndelVocabularyTabView* vocabularyTab() const { return m_vocabularyTab; }
    OndelInsightsTabView* insightsTab() const { return m_insightsTab; }
    QNPagePresented* engineSettingsPage() const { return m_engineSettingsPage; }
    DictationProfilesCard* profilesCard() const { return m_profilesCard; }
    // The profile open in the profile editor, if any.
    QNItemPresented<DictationProfile>* profileEditor() const { return m_profileEditor; }
    void editProfile(const DictationProfile& profile);

protected:
    // Qt can deliver show and hide events many times in a widget's life, also when the window is
    // minimized and restored. Whatever these two do has to bear repetition.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildDictationTab(QVBoxLayout* column);
    QWidget* buildAdvanced();
    QWidget* buildUnavailable();
    EngineRowView* engineRowView();
    // Takes an int because the Permission enum is declared in VoiceTranscriptionPaneModel.h, which
    // is not included above. In that enum microphone is 0, accessibility 1 and screenRecording 2.
    PermissionRowView* permissionRowView(int permission);
    void syncShortcuts();
    void syncLanguageRow();
    void engineStateChanged();
    void lookForMicrophone();
    bool engineRunning() const;
    bool transcriptionEnabled() const;

    ConfigManager& m_configManager;
    // Must stay declared before m_engine. Members are initialised in declaration order, so only
    // then can m_engine be bound from an environment that already exists.
    Environment m_environment;
    OndelEngine& m_engine;
    OndelEngineStore* m_store;
    VoiceTranscriptionSettingsTab m_tab = VoiceTranscriptionSettingsTab::dictation;
    bool m_accessibility = false;
    bool m_screenRecording = false;
    bool m_isImporting = false;
    std::optional<QString> m_importResult;
    // Three states: empty until a running state has been noted, then true or false. The first
    // state seen therefore stays distinct from an engine known to be stopped.
    std::optional<bool> m_lastRunning;
    std::optional<QString> m_microphoneFound; // what the sound server said while the engine finds no microphone
    // Marks a lookup under way. The answer comes later through a callback, so without the flag
    // repeated state changes could start several lookups at once.
    bool m_lookingForMicrophone = false;
    // Counterpart of the soundSettings argument of missingMicrophoneRow, where false removes the
    // "Open Settings" button.
    bool m_soundSettings = false;
    bool m_revealNext = false;

    // Has no default value, unlike the widget pointers below, so the constructor must assign it
    // before tabs() is used.
    QNSegmentedControl* m_tabs;
    QWidget* m_dictation = nullptr;
    QNSettingsCard* m_banner = nullptr;
    EngineRowView* m_bannerEngine = nullptr;
    PermissionRowView* m_bannerMicrophone = nullptr;
    PermissionRowView* m_bannerAccessibility = nullptr;
    QList<QWidget*> m_bannerDividers;
    QNSettingsToggle* m_enable = nullptr;
    QWidget* m_engineRows = nullptr;
    QNSettingsNavigationRow* m_vocabularyRow = nullptr;
    QNSettingsNavigationRow* m_speechModelRow = nullptr;
    QWidget* m_languageBlock = nullptr;
    OndelLanguageRow* m_languageRow = nullptr;
    QNSettingsNavigationRow* m_soundsRow = nullptr;
    QNPagePresented* m_modelsPage = nullptr;
    QNPagePresented* m_soundsPage = nullptr;
    QWidget* m_enabledGroup = nullptr;
    QVBoxLayout* m_enabledLayout = nullptr;
    PaneShortcutsSection* m_shortcuts = nullptr;
    QSet<QString> m_shortcutsExcluding;
    QNSettingsAdvanced* m_advanced = nullptr;
    EngineRowView* m_advancedEngine = nullptr;
    QNSettingsPicker* m_duration = nullptr;
    QWidget* m_importBlock = nullptr;
    QNSettingsRow* m_importRow = nullptr;
    QNSettingsAccentButton* m_importButton = nullptr;
    QWidget* m_engineSettingsBlock = nullptr;
    QNSettingsNavigationRow* m_engineSettingsRow = nullptr;
    // Separate views from the banner's rows, since one widget cannot sit in two places. By the
    // model's rules a granted microphone belongs in this card and a missing one in the banner.
    PermissionRowView* m_cardMicrophone = nullptr;
    PermissionRowView* m_cardAccessibility = nullptr;
    PermissionRowView* m_cardScreen = nullptr;
    QWidget* m_unavailable = nullptr;
    // One of three engine rows, next to those of the banner and the advanced part. All three
    // describe the same engine, so a state change concerns each of them.
    EngineRowView* m_unavailableEngine = nullptr;
    OndelVocabularyTabView* m_vocabularyTab = nullptr;
    OndelInsightsTabView* m_insightsTab = nullptr;
    QNPagePresented* m_engineSettingsPage = nullptr;
    DictationProfilesCard* m_profilesCard = nullptr;
    QNItemPresented<DictationProfile>* m_profileEditor = nullptr;
};
