#include "Halden/Settings/Typing/TypingRecordingSession.h"

#include "Halden/Settings/Typing/TypingSimulatorPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "WritingTools/TypingCharacters.h"

#include <QApplication>
#include <QKeyEvent>

TypingRecordingSession::TypingRecordingSession(QObject* parent) : QObject(parent) {}

TypingRecordingSession::~TypingRecordingSession() {
    if (m_filterInstalled && qApp) qApp->removeEventFilter(this);
}

void TypingRecordingSession::start(const QString& passage, QWidget* editor) {
    m_recorder = TypingRecorder();
    m_passage = passage;
    m_editor = editor;
    m_window = editor ? editor->window() : nullptr;
    m_lastEvent = nullptr;
    m_isRecording = true;
    if (!m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
    Q_EMIT passageChanged(m_passage);
    Q_EMIT recorderChanged();
    Q_EMIT recordingChanged(true);
}

void TypingRecordingSession::stop() {
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
    if (!m_isRecording) return;
    m_isRecording = false;
    Q_EMIT recordingChanged(false);
}

TypingRecordingSession::Verdict TypingRecordingSession::classify(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) return {std::nullopt, true};
    if (event.isAutoRepeat()) return {};
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {RecordedKey::other()};
    if (event.key() == Qt::Key_Backspace) return {RecordedKey::backspace()};
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return {RecordedKey::of(QStringLiteral("\n"))};
    const QString text = event.text();
    const QList<TypingCharacter> characters = TypingCharacter::split(text);
    const QList<uint> codePoints = text.toUcs4();
    const bool printable = std::none_of(codePoints.cbegin(), codePoints.cend(), [](uint u) { return u < 32; });
    if (characters.size() == 1 && printable) return {RecordedKey::of(text)};
    return {RecordedKey::other()};
}

bool TypingRecordingSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_isRecording || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event == m_lastEvent && key->timestamp() == m_lastTimestamp && key->key() == m_lastKey) return false;
    m_lastEvent = event;
    m_lastTimestamp = key->timestamp();
    m_lastKey = key->key();

    const bool inEditor = m_editor && m_editor->hasFocus() && m_window && static_cast<QWidget*>(watched)->window() == m_window;
    if (!inEditor) {
        feed(RecordedKey::other(), *key);
        return false;
    }
    const Verdict verdict = classify(*key);
    if (verdict.stops) {
        stop();
        return true;
    }
    if (verdict.feed) feed(*verdict.feed, *key);
    return false;
}

void TypingRecordingSession::feed(const RecordedKey& key, const QKeyEvent& event) {
    m_recorder.record(key, double(event.timestamp()) / 1000.0);
    Q_EMIT recorderChanged();
}

bool TypingRecordingSession::advanceIfDone(const QString& typed, const std::optional<TypingProfile>& stored,
                                           TypingPractice::Language language) {
    if (TypingCharacter::split(typed).size() < TypingCharacter::split(m_passage).size()) return false;
    nextPassage(stored, language);
    return true;
}

void TypingRecordingSession::skip(const std::optional<TypingProfile>& stored, TypingPractice::Language language) {
    nextPassage(stored, language);
}

void TypingRecordingSession::nextPassage(const std::optional<TypingProfile>& stored, TypingPractice::Language language) {
    const TypingProfile combined = TypingSimulatorPaneModel::combinedProfile(stored, m_recorder.profile());
    m_passage = TypingPractice::nextPassage(combined, language, m_passage);
    Q_EMIT passageChanged(m_passage);
}

void TypingRecordingSession::save(ConfigManager& configManager, HaldenHUD& hud) {
    TypingSimulatorConfig section = configManager.config().typingSimulator;
    section.adoptMeasurements(TypingSimulatorPaneModel::combinedProfile(section.recordedProfile, m_recorder.profile()));
    configManager.updateConfig([&section](HaldenConfig& c) { c.typingSimulator = section; });
    stop();
    hud.showSuccess(QStringLiteral("Typing profile saved"));
}
