#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "Halden/Settings/DestructiveQuestion.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/Typing/TypingRecordingSession.h"
#include "Halden/Settings/Typing/TypingRecordingView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace Model = TypingSimulatorPaneModel;

namespace {

bool askBeforeResetting(QWidget* parent) {
    return askDestructiveQuestion(parent, QStringLiteral("Reset Typing Style?"),
                                  QStringLiteral("Speed, pause and typo settings return to their defaults."),
                                  QStringLiteral("Reset"));
}

std::optional<QString> askForTextFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Choose the text file to type"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters({QStringLiteral("text/plain")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(QNLayout::cardSpacing));
    for (QWidget* w : widgets) layout->addWidget(w);
    return page;
}

// A card and its footer, kept together.
QWidget* withFooter(QWidget* card, QWidget* footer) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(card);
    layout->addWidget(footer);
    return block;
}

} // namespace

TypingSimulatorPane::TypingSimulatorPane(ConfigManager& configManager, std::shared_ptr<TypingSimulatorModule> module,
                                         QWidget* parent)
    : TypingSimulatorPane(configManager, std::move(module), Environment(), parent) {}

TypingSimulatorPane::TypingSimulatorPane(ConfigManager& configManager, std::shared_ptr<TypingSimulatorModule> module,
                                         Environment environment, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)), m_environment(std::move(environment)),
      m_session(std::make_unique<TypingRecordingSession>()) {
    if (!m_environment.canType) m_environment.canType = [] { return PermissionManager::shared().hasAccessibilityPermission(); };
    if (!m_environment.chooseFile) m_environment.chooseFile = askForTextFile;
    if (!m_environment.confirmReset) m_environment.confirmReset = askBeforeResetting;
    if (!m_environment.hud) m_environment.hud = &HaldenHUD::shared();
    if (m_environment.homePath.isEmpty()) m_environment.homePath = QDir::homePath();
    m_canType = m_environment.canType();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Typing Simulator"), TypingSimulatorConfig::help());
    layout->addWidget(pane);

    QList<QNOption> tabs;
    for (TypingSimulatorTab t : {TypingSimulatorTab::typing, TypingSimulatorTab::style, TypingSimulatorTab::myTyping})
        tabs.append({int(t), Model::tabLabel(t)});
    m_tabs = new QNSegmentedControl(tabs, int(m_tab), QStringLiteral("Typing Simulator section"));
    connect(m_tabs, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) { setTab(TypingSimulatorTab(v.toInt())); });
    pane->addContent(m_tabs);

    m_pages[0] = buildTypingTab();
    m_pages[1] = buildStyleTab();
    m_recordingView = new TypingRecordingView(*m_session, configManager, *m_environment.hud, m_environment.confirmDelete);
    m_pages[2] = m_recordingView;
    for (QWidget* page : m_pages) pane->addContent(page);

    if (m_module) connect(m_module.get(), &TypingSimulatorModule::isRunningChanged, this, [this] { renderStatus(); });
    // A change made elsewhere (an import, a save of the recording) shows at once.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { render(); });
    setTab(TypingSimulatorTab::typing);
    render();
}

TypingSimulatorPane::~TypingSimulatorPane() {
    m_session->stop();
    // The recording view refers to the session, which goes before the child widgets would.
    delete m_recordingView;
    m_recordingView = nullptr;
    m_pages[2] = nullptr;
}

QWidget* TypingSimulatorPane::buildTypingTab() {
    m_permissionCard = new QNSettingsCard;
    m_permissionCard->addRow(new QNSettingsRow(QStringLiteral("lock.shield"), QNSystemColors::orange,
                                               QStringLiteral("Accessibility Permission"),
                                               QStringLiteral("Not granted yet, so typing into other apps can't work.")));
    m_permissionFooter = withFooter(m_permissionCard, new QNSettingsFooterText(QStringLiteral(
        "Quorlin reads and sends keys through the X display's XTEST extension, which is not available here.")));

    auto* main = new QNSettingsCard;
    m_source = new QNSegmentedControl({{int(TypingSourceMode::clipboard), QStringLiteral("Clipboard")},
                                       {int(TypingSourceMode::file), QStringLiteral("File")}},
                                      int(TypingSourceMode::clipboard), QStringLiteral("Text source"));
    m_source->setFixedWidth(180);
    connect(m_source, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { edit([v](TypingSimulatorConfig& c) { c.sourceMode = TypingSourceMode(v.toInt()); }); });
    main->addRow(new QNSettingsRow(QStringLiteral("square.on.square"), std::nullopt, QStringLiteral("Text Source"),
                                   QStringLiteral("What gets typed when you start."), m_source));
    m_fileDivider = new QNSettingsRowDivider(48);
    main->addWidget(m_fileDivider);
    auto* choose = new QNSettingsAccentButton(QStringLiteral("Choose\u2026"), QStringLiteral("folder"));
    connect(choose, &QAbstractButton::clicked, this, &TypingSimulatorPane::chooseFile);
    m_fileRow = main->addRow(new QNSettingsRow(QStringLiteral("doc.text"), std::nullopt, QStringLiteral("File"),
                                               QStringLiteral("No file chosen."), choose));
    main->addDivider(48);
    m_clean = main->addRow(new QNSettingsToggle(QStringLiteral("wand.and.sparkles"), std::nullopt,
                                                QStringLiteral("Clean Up Before Typing"),
                                                QStringLiteral("Straighten quotes and remove hidden characters first."), true));
    connect(m_clean, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](TypingSimulatorConfig& c) { c.cleanTextBeforeTyping = on; }); });
    main->addDivider(48);
    // Both buttons stay; one shows. A click can change the state, so neither is destroyed under it.
    m_start = new QNSettingsAccentButton(QStringLiteral("Start"), QStringLiteral("play.fill"));
    m_stop = new QNSettingsAccentButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"), true);
    for (QNSettingsAccentButton* b : {m_start, m_stop}) connect(b, &QAbstractButton::clicked, this, &TypingSimulatorPane::startOrStop);
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_start);
    buttonRow->addWidget(m_stop);
    m_status = main->addRow(new QNSettingsRow(QStringLiteral("keyboard"), QNColors::accent, QStringLiteral("Ready"),
                                              QStringLiteral("Start, then click where the text should go."), buttons));
    QWidget* mainBlock = withFooter(main, new QNSettingsFooterText(QStringLiteral(
        "Esc stops typing at any time. Typing waits until you let go of the shortcut keys.")));

    m_shortcuts = new PaneShortcutsSection(m_configManager, ShortcutCategory::integrations, QStringLiteral("Typing Simulator"));

    auto* advancedCard = new QNSettingsCard;
    m_countdown = advancedCard->addRow(new QNSettingsStepper(QStringLiteral("hourglass"), std::nullopt,
                                                             QStringLiteral("Start Countdown"),
                                                             QStringLiteral("Time to click into the target field."),
                                                             3, 0, 15, 1, QStringLiteral("s")));
    connect(m_countdown, &QNSettingsStepper::valueEdited, this,
            [this](qint64 s) { edit([s](TypingSimulatorConfig& c) { c.startCountdownSeconds = s; }); });
    auto* advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("typingSimulator"), advancedCard);
    return column({m_permissionFooter, mainBlock, m_shortcuts, advanced});
}

QNSettingsSlider* TypingSimulatorPane::addSlider(QNSettingsCard* card, const char* icon, const char* title,
                                                 const char* subtitle, double lower, double upper, double step,
                                                 std::function<QString(double)> format,
                                                 std::function<double(const TypingSimulatorConfig&)> read,
                                                 std::function<void(TypingSimulatorConfig&, double)> write) {
    auto* slider = card->addRow(new QNSettingsSlider(QString::fromLatin1(icon), std::nullopt, QString::fromUtf8(title),
                                                     QString::fromUtf8(subtitle), read(m_configManager.config().typingSimulator),
                                                     lower, upper, step, std::move(format)));
    connect(slider, &QNSettingsSlider::valueEdited, this,
            [this, write](double v) { edit([&](TypingSimulatorConfig& c) { write(c, v); }); });
    m_sliders.append({slider, QString::fromUtf8(title), std::move(read)});
    return slider;
}

QWidget* TypingSimulatorPane::buildStyleTab() {
    // Millisecond fields are whole numbers: a slider value is rounded to the nearest one.
    using MsField = qint64 TypingSimulatorConfig::*;
    const auto ms = [](MsField field) {
        return std::pair{std::function<double(const TypingSimulatorConfig&)>([field](const TypingSimulatorConfig& c) { return double(c.*field); }),
                         std::function<void(TypingSimulatorConfig&, double)>([field](TypingSimulatorConfig& c, double v) { c.*field = std::llround(v); })};
    };
    using DoubleField = double TypingSimulatorConfig::*;
    const auto real = [](DoubleField field) {
        return std::pair{std::function<double(const TypingSimulatorConfig&)>([field](const TypingSimulatorConfig& c) { return c.*field; }),
                         std::function<void(TypingSimulatorConfig&, double)>([field](TypingSimulatorConfig& c, double v) { c.*field = v; })};
    };
    const auto slider = [this](QNSettingsCard* card, const char* icon, const char* title, const char* subtitle, double lower,
                               double upper, double step, std::function<QString(double)> format, auto binding) {
        return addSlider(card, icon, title, subtitle, lower, upper, step, std::move(format), binding.first, binding.second);
    };

    auto* main = new QNSettingsCard;
    slider(main, "speedometer", "Typing Speed", "Words per minute; about 52 is average.", 15, 140, 1,
           Model::wordsPerMinuteText, real(&TypingSimulatorConfig::wordsPerMinute));
    main->addDivider(48);
    slider(main, "delete.left", "Typo Rate", "Share of letters mistyped, then noticed and fixed.", 0, 0.1, 0.005,
           Model::shareText, real(&TypingSimulatorConfig::typoRate));
    m_rhythm = new QNSettingsToggle(QStringLiteral("waveform.path.ecg"), std::nullopt, QStringLiteral("Use My Rhythm"),
                                    QStringLiteral("Time each letter pair the way you type it."), true);
    connect(m_rhythm, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](TypingSimulatorConfig& c) { c.useRecordedRhythm = on; }); });
    main->addRow(m_rhythm);
    m_estimate = new QNSettingsFooterText(QString());
    QWidget* mainBlock = withFooter(main, m_estimate);

    auto* rhythm = new QNSettingsCard(QStringLiteral("Rhythm"));
    slider(rhythm, "waveform.path", "Rhythm Variation", "How uneven the gaps between keys are.", 0.1, 0.8, 0.05,
           Model::wholePercentText, real(&TypingSimulatorConfig::rhythmVariation));
    auto* pauses = new QNSettingsCard(QStringLiteral("Pauses"));
    slider(pauses, "pause", "After a Comma", "Before the next word after , ; or :", 0, 2000, 50, Model::millisecondsText,
           ms(&TypingSimulatorConfig::clausePauseMs));
    pauses->addDivider(48);
    slider(pauses, "pause.circle", "After a Sentence", "Before the next sentence.", 0, 4000, 100, Model::millisecondsText,
           ms(&TypingSimulatorConfig::sentencePauseMs));
    pauses->addDivider(48);
    slider(pauses, "return", "After a Line Break", "Before typing on a new line.", 0, 8000, 100, Model::millisecondsText,
           ms(&TypingSimulatorConfig::paragraphPauseMs));
    pauses->addDivider(48);
    slider(pauses, "brain", "Hesitations", "Share of words preceded by a longer pause.", 0, 0.15, 0.005, Model::shareText,
           real(&TypingSimulatorConfig::thinkingPauseChance));
    pauses->addDivider(48);
    slider(pauses, "brain.head.profile", "Hesitation Length", "Typical length of a hesitation.", 500, 10000, 100,
           Model::millisecondsText, ms(&TypingSimulatorConfig::thinkingPauseMs));
    auto* corrections = new QNSettingsCard(QStringLiteral("Corrections"));
    slider(corrections, "clock.arrow.circlepath", "Reaction Time", "Pause before backspacing a typo.", 100, 1500, 10,
           Model::millisecondsText, ms(&TypingSimulatorConfig::correctionDelayMs));
    QWidget* correctionsBlock = withFooter(corrections, new QNSettingsFooterText(QStringLiteral(
        "Typos are a neighbouring key or a doubled, dropped or swapped letter. Set the rate to 0% for a clean playback.")));
    auto* advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("typingSimulator.style"),
                                            column({rhythm, pauses, correctionsBlock}));

    auto* reset = new QNSettingsCard;
    auto* resetButton = new QNSettingsAccentButton(QStringLiteral("Reset"), std::nullopt, true);
    connect(resetButton, &QAbstractButton::clicked, this, [this] {
        if (m_environment.confirmReset(window())) resetStyle();
    });
    reset->addRow(new QNSettingsRow(QStringLiteral("arrow.counterclockwise"), std::nullopt, QStringLiteral("Reset Style"),
                                    QStringLiteral("Restore the research-based defaults; your recording is kept."), resetButton));
    return column({mainBlock, advanced, reset});
}

void TypingSimulatorPane::edit(const std::function<void(TypingSimulatorConfig&)>& change) {
    m_configManager.updateConfig([&change](HaldenConfig& c) { change(c.typingSimulator); });
    render();
}

void TypingSimulatorPane::setTab(TypingSimulatorTab tab) {
    m_tab = tab;
    m_tabs->setSelection(int(tab));
    for (int i = 0; i < 3; ++i) m_pages[i]->setVisible(i == int(tab));
    if (tab != TypingSimulatorTab::myTyping) m_session->stop(); // a recording in progress is discarded
    else m_recordingView->setLanguage(TypingPractice::Language::english);
}

void TypingSimulatorPane::hideEvent(QHideEvent* event) {
    m_session->stop();
    QWidget::hideEvent(event);
}

void TypingSimulatorPane::chooseFile() {
    const std::optional<QString> chosen = m_environment.chooseFile(window());
    if (!chosen) return;
    const QString path = Model::displayPath(*chosen, m_environment.homePath);
    edit([&path](TypingSimulatorConfig& c) { c.filePath = path; });
}

void TypingSimulatorPane::startOrStop() {
    if (!m_module) return;
    if (m_module->isRunning()) m_module->stop();
    else m_module->start();
}

void TypingSimulatorPane::resetStyle() {
    const TypingSimulatorConfig reset = Model::resetStyle(m_configManager.config().typingSimulator);
    edit([&reset](TypingSimulatorConfig& c) { c = reset; });
}

QString TypingSimulatorPane::estimateText() const { return m_estimateText; }
QNSettingsAccentButton* TypingSimulatorPane::startStopButton() const { return m_stop->isHidden() ? m_start : m_stop; }
bool TypingSimulatorPane::showsPermissionCard() const { return !m_permissionFooter->isHidden(); }
bool TypingSimulatorPane::showsFileRow() const { return !m_fileRow->isHidden(); }
bool TypingSimulatorPane::showsRhythmToggle() const { return !m_rhythm->isHidden(); }

QNSettingsSlider* TypingSimulatorPane::slider(const QString& title) const {
    for (const SliderBinding& b : m_sliders)
        if (b.title == title) return b.slider;
    return nullptr;
}

void TypingSimulatorPane::render() {
    const TypingSimulatorConfig c = m_configManager.config().typingSimulator;
    m_permissionFooter->setVisible(!m_canType);
    m_source->setSelection(int(c.sourceMode));
    const bool file = c.sourceMode == TypingSourceMode::file;
    m_fileDivider->setVisible(file);
    m_fileRow->setVisible(file);
    if (QNLabel* subtitle = m_fileRow->label()->subtitleLabel())
        subtitle->setText(c.filePath.isEmpty() ? QStringLiteral("No file chosen.")
                                               : Model::displayPath(c.filePath, m_environment.homePath));
    m_clean->setOn(c.cleanTextBeforeTyping);
    m_countdown->setValue(c.startCountdownSeconds);
    m_rhythm->setVisible(c.recordedProfile.has_value());
    m_rhythm->setOn(c.useRecordedRhythm);
    for (const SliderBinding& b : std::as_const(m_sliders)) b.slider->setValue(b.read(c));
    // The estimate plans a whole page: only when the settings changed.
    if (m_estimatedFor != c) {
        m_estimatedFor = c;
        m_estimateText = Model::estimateText(c);
        m_estimate->label()->setText(m_estimateText);
    }
    renderStatus();
}

void TypingSimulatorPane::renderStatus() {
    const bool running = m_module && m_module->isRunning();
    if (QNRowIcon* icon = m_status->icon())
        icon->setSymbol(running ? QStringLiteral("keyboard.fill") : QStringLiteral("keyboard"),
                        running ? QNSystemColors::green : QNColors::accent);
    m_status->label()->titleLabel()->setText(running ? QStringLiteral("Typing\u2026") : QStringLiteral("Ready"));
    if (QNLabel* subtitle = m_status->label()->subtitleLabel())
        subtitle->setText(running ? QStringLiteral("Press Esc to stop.") : QStringLiteral("Start, then click where the text should go."));
    m_start->setVisible(!running);
    m_stop->setVisible(running);
}
