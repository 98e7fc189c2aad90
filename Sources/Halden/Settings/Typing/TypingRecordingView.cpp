#include "Halden/Settings/Typing/TypingRecordingView.h"
#include "Halden/Settings/DestructiveQuestion.h"

#include "Halden/Settings/Typing/TypingRecordingSession.h"
#include "Halden/Settings/Typing/TypingSimulatorPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Model = TypingSimulatorPaneModel;

namespace {

bool askBeforeDeleting(QWidget* parent) {
    return askDestructiveQuestion(parent, QStringLiteral("Delete Your Typing Profile?"),
                                  QStringLiteral("All recorded timings are removed. This can't be undone."),
                                  QStringLiteral("Delete"));
}

QWidget* buttons(std::initializer_list<QWidget*> list) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : list) layout->addWidget(w);
    return row;
}

} // namespace

TypingRecordingView::TypingRecordingView(TypingRecordingSession& session, ConfigManager& configManager, HaldenHUD& hud,
                                         Confirm confirmDelete, QWidget* parent)
    : QWidget(parent), m_session(session), m_configManager(configManager), m_hud(hud),
      m_confirmDelete(confirmDelete ? std::move(confirmDelete) : Confirm(askBeforeDeleting)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(QNLayout::cardSpacing));

    // Idle: the language and the start.
    m_idleCard = new QNSettingsCard;
    QList<QNOption> languages;
    for (TypingPractice::Language l : TypingPractice::allLanguages()) languages.append({int(l), TypingPractice::rawValue(l)});
    m_languagePicker = new QNSegmentedControl(languages, int(m_language), QStringLiteral("Practice language"));
    m_languagePicker->setFixedWidth(180);
    connect(m_languagePicker, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { setLanguage(TypingPractice::Language(v.toInt())); });
    m_idleCard->addRow(new QNSettingsRow(QStringLiteral("globe"), std::nullopt, QStringLiteral("Practice Language"),
                                         QStringLiteral("Pick the language you usually write in."), m_languagePicker));
    m_idleCard->addDivider(48);
    m_start = new QNSettingsAccentButton(QStringLiteral("Start Recording"), QStringLiteral("record.circle"));
    connect(m_start, &QAbstractButton::clicked, this, &TypingRecordingView::startRecording);
    m_startRow = m_idleCard->addRow(new QNSettingsRow(QStringLiteral("record.circle"), std::nullopt, QString(), QString(), m_start));

    // Recording: the passage, the editor, the progress.
    m_recordingCard = new QNSettingsCard;
    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(16, 10, 16, 10);
    blockColumn->setSpacing(10);
    m_passage = new QNLabel(QString(), QNFonts::system(13), QNColors::text);
    m_passage->setWordWrap(true);
    m_passage->setTextInteractionFlags(Qt::NoTextInteraction);
    blockColumn->addWidget(m_passage);
    m_editor = new QNTextEditor(110);
    m_editor->editor()->setFont(QNFonts::system(13));
    m_editor->editor()->setAccessibleName(QStringLiteral("Your Typing"));
    m_editor->editor()->setAccessibleDescription(QStringLiteral("Type the passage above"));
    m_placeholder = new QNLabel(QStringLiteral("Type the passage above\u2026"), QNFonts::system(13), QNColors::textMuted,
                                m_editor);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(12, 8);
    connect(m_editor, &QNTextEditor::textEdited, this, &TypingRecordingView::typed);
    blockColumn->addWidget(m_editor);
    m_recordingCard->addWidget(block);
    m_recordingCard->addDivider(48);
    auto* skip = new QNSettingsAccentButton(QStringLiteral("Skip Passage"), QStringLiteral("forward"));
    connect(skip, &QAbstractButton::clicked, this, &TypingRecordingView::skipPassage);
    m_save = new QNSettingsAccentButton(QStringLiteral("Save"), QStringLiteral("checkmark"));
    connect(m_save, &QAbstractButton::clicked, this, &TypingRecordingView::save);
    m_status = m_recordingCard->addRow(
        new QNSettingsRow(QStringLiteral("keyboard"), std::nullopt, QString(), QString(), buttons({skip, m_save})));

    // The recording card (in either state) and its footer stay together.
    auto* recordingBlock = new QWidget;
    auto* recordingColumn = new QVBoxLayout(recordingBlock);
    recordingColumn->setContentsMargins(0, 0, 0, 0);
    recordingColumn->setSpacing(0);
    recordingColumn->addWidget(m_idleCard);
    recordingColumn->addWidget(m_recordingCard);
    recordingColumn->addWidget(new QNSettingsFooterText(QStringLiteral(
        "Type at your normal pace and fix mistakes as usual. Only timings per letter pair are saved, never the text.")));
    column->addWidget(recordingBlock);

    // The stored profile.
    m_profileCard = new QNSettingsCard(QStringLiteral("My Profile"));
    m_summary = m_profileCard->addRow(new QNSettingsRow(QStringLiteral("person.crop.circle"), std::nullopt, QString(), QString()));
    m_deleteCard = new QNSettingsCard;
    auto* remove = new QNSettingsAccentButton(QStringLiteral("Delete"), QStringLiteral("trash"), true);
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (m_confirmDelete(window())) deleteProfile();
    });
    m_deleteCard->addRow(new QNSettingsRow(QStringLiteral("trash"), std::nullopt, QStringLiteral("Delete Recording"),
                                           QStringLiteral("Style settings keep their current values."), remove));
    column->addWidget(m_profileCard);
    column->addWidget(m_deleteCard);

    connect(&m_session, &TypingRecordingSession::recordingChanged, this, &TypingRecordingView::render);
    connect(&m_session, &TypingRecordingSession::recorderChanged, this, &TypingRecordingView::render);
    connect(&m_session, &TypingRecordingSession::passageChanged, this, [this](const QString& passage) {
        m_passage->setText(passage);
        m_editor->setText(QString());
        render();
    });
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { render(); });
    render();
}

void TypingRecordingView::setLanguage(TypingPractice::Language language) {
    m_language = language;
    m_languagePicker->setSelection(int(language));
    render();
}

void TypingRecordingView::startRecording() {
    const std::optional<TypingProfile> stored = m_configManager.config().typingSimulator.recordedProfile;
    m_editor->setText(QString());
    m_session.start(TypingPractice::nextPassage(stored, m_language), m_editor->editor());
    m_editor->editor()->setFocus();
}

void TypingRecordingView::typed(const QString& text) {
    m_placeholder->setVisible(text.isEmpty());
    if (!m_session.isRecording()) return;
    m_session.advanceIfDone(text, m_configManager.config().typingSimulator.recordedProfile, m_language);
}

void TypingRecordingView::skipPassage() {
    m_session.skip(m_configManager.config().typingSimulator.recordedProfile, m_language);
    m_editor->editor()->setFocus();
}

void TypingRecordingView::save() {
    if (m_session.recorder().profile().characters < Model::charactersToSave) return;
    m_session.save(m_configManager, m_hud);
}

void TypingRecordingView::deleteProfile() {
    m_configManager.updateConfig([](HaldenConfig& c) { c.typingSimulator.recordedProfile.reset(); });
}

void TypingRecordingView::render() {
    const std::optional<TypingProfile> stored = m_configManager.config().typingSimulator.recordedProfile;
    const bool recording = m_session.isRecording();
    m_idleCard->setVisible(!recording);
    m_recordingCard->setVisible(recording);
    if (QNLabel* title = m_startRow->label()->titleLabel()) title->setText(Model::recordButtonTitle(stored.has_value()));
    if (QNLabel* subtitle = m_startRow->label()->subtitleLabel()) subtitle->setText(Model::idleCoverageText(stored, m_language));
    if (recording) {
        const TypingProfile& mine = m_session.recorder().profile();
        if (m_passage->text() != m_session.passage()) m_passage->setText(m_session.passage());
        m_placeholder->setVisible(m_editor->text().isEmpty());
        if (QNLabel* title = m_status->label()->titleLabel()) title->setText(Model::recordingTitle(mine));
        if (QNLabel* subtitle = m_status->label()->subtitleLabel())
            subtitle->setText(Model::recordingCoverageText(Model::combinedProfile(stored, mine), m_language));
        m_save->setDisabledLook(mine.characters < Model::charactersToSave);
    } else {
        if (!m_editor->text().isEmpty()) m_editor->setText(QString());
    }
    m_profileCard->setVisible(stored.has_value());
    m_deleteCard->setVisible(stored.has_value());
    if (stored) {
        if (QNLabel* title = m_summary->label()->titleLabel()) title->setText(Model::profileSummaryTitle(*stored));
        if (QNLabel* subtitle = m_summary->label()->subtitleLabel())
            subtitle->setText(Model::profileSummarySubtitle(*stored, m_language));
    }
}
