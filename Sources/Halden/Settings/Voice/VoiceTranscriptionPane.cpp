/*
 * Builds the Voice Transcription pane once and then keeps it current through render(), which
 * writes the whole state into the widgets. Changes of configuration, engine, store or permissions,
 * and the answers of background work, all end in render(), so handlers update members first and
 * call it afterwards. Platform access goes through the functions of the environment, which
 * completed() fills with defaults where the caller gave none. Permissions, the tab, the import and
 * the microphone search are kept in members; models, vocabulary and settings come from the store.
 */
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/Voice/DictationProfileEditor.h"
#include "Halden/Settings/Voice/DictationProfilesCard.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelModelsPages.h"
#include "Halden/Settings/Voice/OndelSoundsPage.h"
#include "Halden/Settings/Voice/OndelSettingsTab.h"
#include "Halden/Settings/Voice/OndelVocabularyTab.h"
#include "Halden/Settings/Voice/VoicePaneRows.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/Microphones.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/WindowCapture.h"
#include "Platform/Workspace.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace VM = VoiceTranscriptionPaneModel;

namespace {

// Layouts otherwise take margins and spacing from the style, which would indent nested columns and
// part the rows from their dividers.
QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The block has no parent yet; it gets one when the caller adds it to a layout. Hiding the
// returned block hides card and footer together.
QWidget* withFooter(QWidget* card, const QString& footer) {
    auto* block = new QWidget;
    auto* column = bareColumn(block);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(footer));
    return block;
}

// A row with the divider above it, shown and hidden as one.
QWidget* dividedRow(QWidget* row) {
    auto* block = new QWidget;
    auto* column = bareColumn(block);
    column->addWidget(new QNSettingsRowDivider(48));
    column->addWidget(row);
    return block;
}

// The desktop's sound settings, through their desktop entry.
std::optional<QString> soundSettings() {
    // Without a workspace service there is no entry to offer. Otherwise the model chooses the
    // entry, asking through the callback whether an application id is known to the workspace.
    const auto workspace = PlatformRegistry::shared().get<Workspace>();
    if (!workspace) return std::nullopt;
    return VM::soundSettingsEntry([&](const QString& id) { return workspace->application(id).has_value(); });
}

// Looks the entry up afresh instead of relying on an earlier answer. False covers a missing
// workspace, a missing entry and a failed launch alike, and the caller shows one message for them.
bool openSoundSettings() {
    const auto workspace = PlatformRegistry::shared().get<Workspace>();
    const auto entry = soundSettings();
    return workspace && entry && workspace->openApplication(*entry).has_value();
}

// The search runs on a worker so that render(), which sets it off, need not wait for it. The
// service is fetched before the worker starts, and the lambda holds its own copy of the pointer.
void describeMicrophones(QObject* context, std::function<void(QString)> done) {
    const auto microphones = PlatformRegistry::shared().get<Microphones>();
    runOnWorker<QString>(context, [microphones] {
        return microphones ? noMicrophoneText(microphones->search()) : QStringLiteral("No microphone was found.");
    }, std::move(done));
}

std::shared_ptr<WindowCapture> windowCapture() { return PlatformRegistry::shared().get<WindowCapture>(); }

// Fills only the empty members, so a caller can replace one function and keep the defaults for the
// rest: an environment with just showError set still gets the shared engine and the real
// permission checks. The pane calls these functions without testing them, and calling an empty
// std::function throws, so a new member needs its default here. insightsLoader is passed on as
// given.
VoiceTranscriptionPane::Environment completed(VoiceTranscriptionPane::Environment e) {
    if (!e.engine) e.engine = &OndelEngine::shared();
    if (!e.accessibilityAuthorized) e.accessibilityAuthorized = [] { return PermissionManager::shared().hasAccessibilityPermission(); };
    if (!e.requestAccessibility) e.requestAccessibility = [] { PermissionManager::shared().requestAccessibilityPermission(); };
    if (!e.screenRecordingAuthorized)
        e.screenRecordingAuthorized = [] {
            // The service is looked up at each call. A platform without window capture counts as
            // having no access.
            const auto capture = windowCapture();
            return capture && capture->hasAccess();
        };
    if (!e.requestScreenRecording)
        e.requestScreenRecording = [] {
            const auto capture = windowCapture();
            return capture && capture->requestAccess();
        };
    if (!e.soundSettingsAvailable) e.soundSettingsAvailable = [] { return soundSettings().has_value(); };
    if (!e.openSoundInputSettings) e.openSoundInputSettings = openSoundSettings;
    if (!e.describeMissingMicrophone) e.describeMissingMicrophone = describeMicrophones;
    if (!e.showError) e.showError = [](const QString& message) { HaldenHUD::shared().showError(message); };
    if (!e.importAvailable) e.importAvailable = [] { return StandaloneOndelImport::isAvailable(); };
    if (!e.runImport)
        e.runImport = [](OndelEngine& engine, QObject* context, VoiceTranscriptionPane::ImportDone done) {
            StandaloneOndelImport::run(engine, context, std::move(done));
        };
    return e;
}

} // namespace

VoiceTranscriptionPane::VoiceTranscriptionPane(ConfigManager& configManager, QWidget* parent)
    : VoiceTranscriptionPane(configManager, Environment{}, parent) {}

// The initialisers build on one another: the engine reference comes from the completed environment
// and the store takes that engine. C++ initialises members in the order of their declaration, so
// the class must declare them in this order.
VoiceTranscriptionPane::VoiceTranscriptionPane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_environment(completed(std::move(environment))),
      m_engine(*m_environment.engine), m_store(new OndelEngineStore(m_engine, this)) {
    // Read once here and kept, since render() runs on many signals and shows the kept values.
    // refreshPermissions() reads them again.
    m_accessibility = m_environment.accessibilityAuthorized();
    m_screenRecording = m_environment.screenRecordingAuthorized();
    m_soundSettings = m_environment.soundSettingsAvailable();

    auto* layout = bareColumn(this);
    auto* pane = new QNSettingsPane(QStringLiteral("Voice Transcription"), TranscriptionConfig::help());
    layout->addWidget(pane);

    // The option values are the enum's numbers; the selection handler below casts them back, so
    // both sides must use the same enum.
    QList<QNOption> tabOptions{{int(VoiceTranscriptionSettingsTab::dictation), QStringLiteral("Dictation")},
                               {int(VoiceTranscriptionSettingsTab::vocabulary), QStringLiteral("Vocabulary")},
                               {int(VoiceTranscriptionSettingsTab::insights), QStringLiteral("Insights")}};
    m_tabs = new QNSegmentedControl(tabOptions, int(m_tab), QStringLiteral("Voice Transcription settings section"));
    pane->addContent(m_tabs);

    m_dictation = new QWidget;
    buildDictationTab(bareColumn(m_dictation, 20));
    pane->addContent(m_dictation);
    m_vocabularyTab = new OndelVocabularyTabView(*m_store);
    pane->addContent(m_vocabularyTab);
    m_insightsTab = new OndelInsightsTabView(*m_store, m_environment.insightsLoader);
    pane->addContent(m_insightsTab);
    pane->addContent(buildUnavailable());
    // Takes up the spare height, so that a short tab stays at the top of the pane.
    pane->contentLayout()->addStretch(1);

    QPointer<OndelEngineStore> store(m_store);
    m_engineSettingsPage = qnSheet(this, 520, 700, {}, [store] { return new OndelSettingsPage(*store); });
    m_modelsPage = qnSheet(this, 520, 640, {}, [store] { return new OndelModelsPage(*store); });
    m_soundsPage = qnSheet(this, 520, 640, {}, [store] { return new OndelSoundsPage(*store); });
    // Opened by editProfile(), which hands over the profile to edit. A profile whose id is not in
    // the configuration counts as new, and the editor is told so; saving goes through
    // DictationProfilesModel either way.
    m_profileEditor = qnSheet<DictationProfile>(this, 520, 640, {}, [this](const DictationProfile& profile) -> QWidget* {
        bool stored = false;
        for (const DictationProfile& p : m_configManager.config().transcription.profiles) stored = stored || p.id == profile.id;
        return new DictationProfileEditor(profile, !stored, *m_store, m_engine, m_configManager,
                                          [this](const DictationProfile& saved) { DictationProfilesModel::save(m_configManager, saved); });
    });

    connect(m_tabs, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { setTab(VoiceTranscriptionSettingsTab(v.toInt())); });
    connect(&m_configManager, &ConfigManager::configChanged, this, &VoiceTranscriptionPane::render);
    connect(&m_engine, &OndelEngine::stateChanged, this, &VoiceTranscriptionPane::engineStateChanged);
    // One loop can connect these signals because they share one signature; a signal with other
    // parameters would need its own connect.
    for (auto signal : {&OndelEngineStore::modelsChanged, &OndelEngineStore::vocabularyChanged, &OndelEngineStore::settingsChanged,
                        &OndelEngineStore::statusChanged})
        connect(m_store, signal, this, &VoiceTranscriptionPane::render);
    // The user may have changed a permission or the sound setup in another application, so coming
    // back to the foreground checks again. A hidden pane skips the check.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) refreshPermissions();
    });
    // The widgets were built with placeholder values; this first pass gives them the real state
    // without waiting for a signal.
    render();
}

VoiceTranscriptionPane::~VoiceTranscriptionPane() = default;

// Makes the engine rows for the banner, the Advanced card and the unavailable card, so that their
// buttons do the same thing wherever they appear. The row has no parent until the caller adds it
// to a card.
EngineRowView* VoiceTranscriptionPane::engineRowView() {
    auto* view = new EngineRowView;
    connect(view, &EngineRowView::startRequested, this, [this] { m_engine.start(); });
    connect(view, &EngineRowView::restartRequested, this, [this] {
        m_engine.stop();
        m_engine.start();
    });
    return view;
}

// The parameter is the number of a VM::Permission. The same handler serves the banner's and the
// card's rows; it asks the view for its permission when the button is clicked.
PermissionRowView* VoiceTranscriptionPane::permissionRowView(int permission) {
    auto* view = new PermissionRowView(VM::Permission(permission));
    connect(view, &PermissionRowView::requested, this, [this, view] {
        switch (view->permission()) {
        case VM::Permission::microphone: openMicrophoneSettings(); break;
        case VM::Permission::accessibility:
            m_environment.requestAccessibility();
            // The request returns nothing here, so the permission is read back at once. A grant
            // given later in another window shows up when the application becomes active again.
            refreshPermissions();
            break;
        case VM::Permission::screenRecording: requestScreenRecording(); break;
        }
    });
    return view;
}

// Lays out the banner, the main card and the group that needs transcription enabled, in that
// order. Much of it starts with empty values, as the store may have nothing loaded yet; render()
// fills them in.
void VoiceTranscriptionPane::buildDictationTab(QVBoxLayout* column) {
    m_banner = new QNSettingsCard;
    m_bannerEngine = engineRowView();
    m_bannerMicrophone = permissionRowView(int(VM::Permission::microphone));
    m_bannerAccessibility = permissionRowView(int(VM::Permission::accessibility));
    // The order is part of the contract with render(), which treats position i as VM::BannerRow(i)
    // and pairs it with divider i. A new banner row must be added here, in the list in render()
    // and in the enum at the same position.
    for (QWidget* row : {static_cast<QWidget*>(m_bannerEngine), static_cast<QWidget*>(m_bannerMicrophone),
                         static_cast<QWidget*>(m_bannerAccessibility)}) {
        auto* divider = new QNSettingsRowDivider(48);
        m_banner->addWidget(divider);
        m_banner->addWidget(row);
        m_bannerDividers.append(divider);
    }
    column->addWidget(m_banner);

    auto* main = new QNSettingsCard;
    m_enable = main->addRow(new QNSettingsToggle(QStringLiteral("mic.fill"), std::nullopt, QStringLiteral("Enable Voice Transcription"),
                                                 QStringLiteral("Dictate into any app with a shortcut"), transcriptionEnabled()));
    // Groups the rows that need the engine, so render() can show or hide them as one when
    // transcription is switched or the engine starts or stops.
    m_engineRows = new QWidget;
    auto* rows = bareColumn(m_engineRows);
    m_speechModelRow = new QNSettingsNavigationRow(QStringLiteral("waveform"), std::nullopt, QStringLiteral("Speech Model"), std::nullopt,
                                                   VM::speechModelValue(std::nullopt));
    rows->addWidget(dividedRow(m_speechModelRow));
    // Keeps the language row's place between Speech Model and Vocabulary. It stays empty until
    // syncLanguageRow() finds a model with a choice of languages.
    m_languageBlock = new QWidget;
    bareColumn(m_languageBlock);
    rows->addWidget(m_languageBlock);
    m_vocabularyRow = new QNSettingsNavigationRow(QStringLiteral("text.book.closed"), std::nullopt, QStringLiteral("Vocabulary"),
                                                  std::nullopt, VM::vocabularyValue(0));
    rows->addWidget(dividedRow(m_vocabularyRow));
    m_soundsRow = new QNSettingsNavigationRow(QStringLiteral("speaker.wave.2"), std::nullopt, QStringLiteral("Sounds"), std::nullopt,
                                              VM::soundValue(std::nullopt, std::nullopt));
    rows->addWidget(dividedRow(m_soundsRow));
    connect(m_speechModelRow, &QAbstractButton::clicked, this, [this] { m_modelsPage->setPresented(true); });
    connect(m_soundsRow, &QAbstractButton::clicked, this, [this] { m_soundsPage->setPresented(true); });
    main->addWidget(m_engineRows);
    column->addWidget(main);
    connect(m_enable, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        // The flag covers only a render() that runs inside this updateConfig() call. The user's
        // own switch is thus animated, while a change from elsewhere or from the engine takes
        // effect at once.
        m_revealNext = true;
        m_configManager.updateConfig([on](HaldenConfig& c) { c.transcription.enabled = on; });
        m_revealNext = false;
    });
    connect(m_vocabularyRow, &QAbstractButton::clicked, this, [this] { setTab(VoiceTranscriptionSettingsTab::vocabulary); });

    m_enabledGroup = new QWidget;
    m_enabledLayout = bareColumn(m_enabledGroup, 20);
    m_profilesCard = new DictationProfilesCard(m_configManager, *m_store, [this](const DictationProfile& p) { editProfile(p); });
    m_enabledLayout->addWidget(m_profilesCard);
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("voice"), buildAdvanced());
    m_enabledLayout->addWidget(m_advanced);
    column->addWidget(m_enabledGroup);
    // Must come after m_advanced is in the layout, because the first shortcuts section is placed
    // by the index of that widget.
    syncShortcuts();
}

QWidget* VoiceTranscriptionPane::buildAdvanced() {
    auto* content = new QWidget;
    auto* column = bareColumn(content, 20);

    auto* card = new QNSettingsCard;
    m_advancedEngine = engineRowView();
    card->addWidget(m_advancedEngine);
    const double stored = m_configManager.config().transcription.maxRecordingDuration;
    // The option list is empty here; render() supplies the choices along with the stored value.
    m_duration = new QNSettingsPicker(QStringLiteral("timer"), std::nullopt, QStringLiteral("Max Recording Duration"),
                                      QStringLiteral("Push-to-talk and hybrid recordings stop after this long"), stored, {});
    card->addWidget(dividedRow(m_duration));
    connect(m_duration, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& v) {
        const double seconds = v.toDouble();
        m_configManager.updateConfig([seconds](HaldenConfig& c) { c.transcription.maxRecordingDuration = seconds; });
    });

    m_importButton = new QNSettingsAccentButton(QStringLiteral("Import"));
    m_importRow = new QNSettingsRow(QStringLiteral("square.and.arrow.down"), std::nullopt, QStringLiteral("Import from Ondel"),
                                    VM::importSubtitle(std::nullopt, false), m_importButton);
    m_importBlock = dividedRow(m_importRow);
    card->addWidget(m_importBlock);
    connect(m_importButton, &QAbstractButton::clicked, this, &VoiceTranscriptionPane::runImport);

    m_engineSettingsRow = new QNSettingsNavigationRow(QStringLiteral("gearshape"), std::nullopt, QStringLiteral("Engine Settings"),
                                                      std::nullopt, std::nullopt);
    m_engineSettingsBlock = dividedRow(m_engineSettingsRow);
    card->addWidget(m_engineSettingsBlock);
    connect(m_engineSettingsRow, &QAbstractButton::clicked, this, &VoiceTranscriptionPane::showEngineSettings);
    column->addWidget(card);

    auto* permissions = new QNSettingsCard(QStringLiteral("Permissions"));
    m_cardMicrophone = permissionRowView(int(VM::Permission::microphone));
    m_cardAccessibility = permissionRowView(int(VM::Permission::accessibility));
    m_cardScreen = permissionRowView(int(VM::Permission::screenRecording));
    // The divider stands below each of these rows, inside the row's own block. When a permission
    // is not granted, its block goes with the divider, and the screen recording row, which is
    // always shown, never begins with a stray line.
    for (PermissionRowView* row : {m_cardMicrophone, m_cardAccessibility}) {
        auto* block = new QWidget;
        auto* rows = bareColumn(block);
        rows->addWidget(row);
        rows->addWidget(new QNSettingsRowDivider(48));
        permissions->addWidget(block);
    }
    permissions->addWidget(m_cardScreen);
    column->addWidget(permissions);
    return content;
}

// Stands in for both the Vocabulary and the Insights tab while the engine is not running; its
// engine row offers the way to start it.
QWidget* VoiceTranscriptionPane::buildUnavailable() {
    auto* card = new QNSettingsCard;
    m_unavailableEngine = engineRowView();
    card->addWidget(m_unavailableEngine);
    m_unavailable = withFooter(card, QStringLiteral("Start the dictation engine to see this."));
    return m_unavailable;
}

// Shows the pane's shortcuts without those that belong to dictation profiles. The excluded ids are
// fixed when the section is built, so a changed set of profiles needs a new section; with an equal
// set the call returns early, which makes it cheap enough for every render().
void VoiceTranscriptionPane::syncShortcuts() {
    QSet<QString> excluding;
    for (const DictationProfile& p : m_configManager.config().transcription.profiles) excluding.insert(p.shortcutId());
    if (m_shortcuts && excluding == m_shortcutsExcluding) return;
    m_shortcutsExcluding = excluding;
    // The first section goes directly before Advanced: with profiles at 0 and Advanced at 1 it is
    // inserted at 1 and Advanced moves to 2. A later one takes the index of the section it
    // replaces.
    const int index = m_shortcuts ? m_enabledLayout->indexOf(m_shortcuts) : m_enabledLayout->indexOf(m_advanced);
    if (m_shortcuts) {
        // deleteLater() waits for the event loop, so the old section is hidden first; otherwise
        // both would show until then.
        m_shortcuts->hide();
        m_shortcuts->deleteLater();
    }
    m_shortcuts = new PaneShortcutsSection(m_configManager, ShortcutCategory::voiceTranscription, std::nullopt, excluding);
    m_enabledLayout->insertWidget(index, m_shortcuts);
}

// The language row of the selected model, present while it knows more than one language.
void VoiceTranscriptionPane::syncLanguageRow() {
    const std::optional<OndelModel> model = VM::selectedModel(m_store->models());
    const bool wanted = model && model->languages.size() > 1;
    // An unchanged model keeps its row, so a render() in the meantime does not replace a control
    // the user may be working with.
    if (m_languageRow && wanted && m_languageRow->model() == *model) return;
    if (!m_languageRow && !wanted) return;
    // takeAt() hands over the layout item but not its widget, so both need deleting. The widget is
    // the block with the divider, and m_languageRow goes with it as its child, which is why the
    // pointer is cleared below.
    while (QLayoutItem* item = m_languageBlock->layout()->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_languageRow = nullptr;
    if (!wanted) return;
    m_languageRow = new OndelLanguageRow(*m_store, *model);
    m_languageBlock->layout()->addWidget(dividedRow(m_languageRow));
}

bool VoiceTranscriptionPane::engineRunning() const { return m_engine.state().isRunning(); }

bool VoiceTranscriptionPane::transcriptionEnabled() const { return m_configManager.config().transcription.enabled; }

// m_tab is set first because render() decides from it which tab to show.
void VoiceTranscriptionPane::setTab(VoiceTranscriptionSettingsTab tab) {
    m_tab = tab;
    m_tabs->setSelection(int(tab));
    render();
}

// Writes the complete state into the widgets and may run at any time and any number of times. The
// parts that are costly to rebuild check for a change themselves, and the background search it can
// start is held to one at a time.
void VoiceTranscriptionPane::render() {
    const TranscriptionConfig transcription = m_configManager.config().transcription;
    const bool enabled = transcription.enabled;
    const bool running = engineRunning();
    const bool microphone = VM::microphoneGranted(m_store->status());
    const VM::EngineRow engine = VM::engineRow(m_engine.state(), enabled);
    // The three engine rows get the same state whether or not they are visible, so none is out of
    // date when its card appears.
    for (EngineRowView* row : {m_bannerEngine, m_advancedEngine, m_unavailableEngine}) row->present(engine);

    // Tabs.
    const bool dictation = m_tab == VoiceTranscriptionSettingsTab::dictation;
    // Exactly one of these four widgets is shown. On Insights with a stopped engine, for example,
    // the first three are hidden and the unavailable card appears; once the engine runs, the
    // Insights tab takes its place.
    m_dictation->setVisible(dictation);
    m_vocabularyTab->setVisible(m_tab == VoiceTranscriptionSettingsTab::vocabulary && running);
    m_insightsTab->setVisible(m_tab == VoiceTranscriptionSettingsTab::insights && running);
    m_unavailable->setVisible(!dictation && !running);

    // The banner: only what is missing, the first row without a divider above it.
    const QList<VM::BannerRow> banner = VM::bannerRows(running, microphone, m_accessibility);
    m_banner->setVisible(enabled && !banner.isEmpty());
    const QList<QWidget*> bannerRows{m_bannerEngine, m_bannerMicrophone, m_bannerAccessibility};
    bool first = true;
    // If only the microphone and accessibility are missing, row 0 is hidden, row 1 appears without
    // a divider because it is the first shown, and row 2 appears with one.
    for (int i = 0; i < bannerRows.size(); ++i) {
        const bool shown = banner.contains(VM::BannerRow(i));
        bannerRows[i]->setVisible(shown);
        m_bannerDividers[i]->setVisible(shown && !first);
        if (shown) first = false;
    }
    if (microphone) {
        m_microphoneFound.reset(); // asked again should it go
        m_bannerMicrophone->present(true);
    } else {
        // The search answers later by setting m_microphoneFound and calling render() again; the
        // value then being present stops a second search. Until the answer comes, the row is built
        // from the empty optional.
        if (running && enabled && !m_microphoneFound) lookForMicrophone();
        m_bannerMicrophone->present(VM::missingMicrophoneRow(m_microphoneFound, m_soundSettings));
    }
    m_bannerAccessibility->present(m_accessibility);

    // The main card.
    m_enable->setOn(enabled);
    const bool rows = enabled && running;
    // isHidden() tells the widget's own state, whatever its parents do, so the test also holds
    // while another tab covers this one; isVisible() would be false there. Equality means the
    // state has to change, so the animation does not start again on later renders.
    if (m_engineRows->isHidden() == rows) {
        if (m_revealNext) qnRevealAnimated(m_engineRows, rows, QNMotion::revealTransition(), QNMotion::reveal());
        else m_engineRows->setVisible(rows);
    }
    m_vocabularyRow->setValue(VM::vocabularyValue(m_store->vocabulary().size()));
    m_speechModelRow->setValue(VM::speechModelValue(VM::selectedModel(m_store->models())));
    m_soundsRow->setValue(VM::soundValue(m_store->setting(QStringLiteral("sound_effects")), m_store->setting(QStringLiteral("sound_theme"))));
    syncLanguageRow();

    // Same test as for the engine rows, but this group depends on the switch alone: profiles,
    // shortcuts and Advanced stay reachable while the engine is stopped.
    if (m_enabledGroup->isHidden() == enabled) {
        if (m_revealNext) qnRevealAnimated(m_enabledGroup, enabled, QNMotion::revealTransition(), QNMotion::reveal());
        else m_enabledGroup->setVisible(enabled);
    }
    syncShortcuts();

    // Advanced.
    QList<QNOption> durations;
    for (double s : VM::durationOptions(transcription.maxRecordingDuration)) durations.append({s, VM::durationLabel(s)});
    m_duration->menuButton()->setOptions(durations);
    m_duration->setSelection(transcription.maxRecordingDuration);
    m_importBlock->setVisible(m_environment.importAvailable());
    m_importRow->label()->subtitleLabel()->setText(VM::importSubtitle(m_importResult, running));
    m_importButton->setText(m_isImporting ? QStringLiteral("Importing") : QStringLiteral("Import"));
    // runImport() tests the same two conditions itself, so the import does not depend on how the
    // button looks.
    m_importButton->setDisabledLook(m_isImporting || !running);
    m_engineSettingsBlock->setVisible(running);

    // Permissions: granted ones here, missing ones in the banner; screen recording always here.
    m_cardMicrophone->parentWidget()->setVisible(microphone);
    // The parent is the block from buildAdvanced() that holds the row and its divider. Putting
    // another widget between them would make this hide the wrong one.
    m_cardAccessibility->parentWidget()->setVisible(m_accessibility);
    m_cardMicrophone->present(microphone);
    m_cardAccessibility->present(m_accessibility);
    m_cardScreen->present(m_screenRecording);
}

// The store is reloaded only when the engine goes from running to not running or back; other state
// changes just redraw. While the pane is hidden m_lastRunning is left alone, and showEvent()
// brings it up to date.
void VoiceTranscriptionPane::engineStateChanged() {
    const bool running = engineRunning();
    if (m_lastRunning != running && isVisible()) {
        m_lastRunning = running;
        m_store->refresh();
    }
    render();
}

void VoiceTranscriptionPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Recorded before the refresh, so that a later state signal with the same running value does
    // not load everything a second time.
    m_lastRunning = engineRunning();
    m_store->refresh();
    render();
}

void VoiceTranscriptionPane::hideEvent(QHideEvent* event) {
    // A page of the pane covers it while it is shown; the models page still follows a download then.
    const QNSettingsPageNavigation* navigation = QNSettingsPageNavigation::from(this);
    // Outside a page navigation, or with no page open, nothing is left to follow the progress, so
    // the watch ends with the pane.
    if (!navigation || navigation->pages().isEmpty()) m_store->cancelProgressWatch();
    QWidget::hideEvent(event);
}

void VoiceTranscriptionPane::refreshPermissions() {
    m_accessibility = m_environment.accessibilityAuthorized();
    m_screenRecording = m_environment.screenRecordingAuthorized();
    m_soundSettings = m_environment.soundSettingsAvailable();
    m_microphoneFound.reset(); // a microphone plugged in meanwhile is found at the next look
    // Shows the new permissions at once; what the store brings in afterwards arrives through its
    // own signals. With the microphone still missing, this render() also starts the new search.
    render();
    m_store->refresh();
}

// The request's result is taken as the new permission state, so false means both that the row
// stays ungranted and that the message is shown.
void VoiceTranscriptionPane::requestScreenRecording() {
    m_screenRecording = m_environment.requestScreenRecording();
    render();
    if (!m_screenRecording) m_environment.showError(QStringLiteral("Screen recording settings are not available on this system."));
}

void VoiceTranscriptionPane::openMicrophoneSettings() {
    if (!m_environment.openSoundInputSettings()) m_environment.showError(QStringLiteral("The sound settings could not be opened."));
}

void VoiceTranscriptionPane::lookForMicrophone() {
    // render() may run several times before the answer arrives, and without this flag each run
    // would start another search.
    if (m_lookingForMicrophone) return;
    m_lookingForMicrophone = true;
    QPointer<VoiceTranscriptionPane> self(this);
    m_environment.describeMissingMicrophone(this, [self](QString found) {
        // The pane can be gone when the answer comes; the QPointer is null then and the result is
        // dropped.
        if (!self) return;
        self->m_lookingForMicrophone = false;
        // Stored before render(), which would otherwise find the value still empty and search
        // again.
        self->m_microphoneFound = found;
        self->render();
    });
}

void VoiceTranscriptionPane::showEngineSettings() { m_engineSettingsPage->setPresented(true); }

void VoiceTranscriptionPane::editProfile(const DictationProfile& profile) { m_profileEditor->setItem(profile); }

// Ignores a click while an import is under way or the engine is stopped. The flag is set and the
// last result dropped before render(), so the button reads "Importing" and the old outcome
// disappears at once.
void VoiceTranscriptionPane::runImport() {
    if (m_isImporting || !engineRunning()) return;
    m_isImporting = true;
    m_importResult.reset();
    render();
    QPointer<VoiceTranscriptionPane> self(this);
    m_environment.runImport(m_engine, this, [self](std::expected<StandaloneOndelImport::Summary, StandaloneOndelImport::Failure> result) {
        if (!self) return;
        // Success and failure both become a result for the subtitle. The flag is cleared before
        // render() so that the button returns to "Import"; the refresh comes last and loads what
        // the import changed in the engine.
        self->m_importResult = result ? VM::importSucceeded(*result) : VM::importFailed(result.error().description);
        self->m_isImporting = false;
        self->render();
        self->m_store->refresh();
    });
}
