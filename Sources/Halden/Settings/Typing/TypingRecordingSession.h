#pragma once

#include "WritingTools/TypingPractice.h"
#include "WritingTools/TypingRecorder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class ConfigManager;
class HaldenHUD;
class QKeyEvent;

// One recording of the user's rhythm in the settings window: while it runs, an application-wide filter stamps
// every key press with its event time and feeds it to a fresh recorder. Only presses in the editor's window while
// the editor has the focus are timed; Escape there ends the recording and is swallowed. Main thread.
class TypingRecordingSession : public QObject {
    Q_OBJECT
public:
    explicit TypingRecordingSession(QObject* parent = nullptr);
    ~TypingRecordingSession() override; // no filter outlives the session

    // A new recorder on this passage; the editor's focus and window decide which keys are timed.
    void start(const QString& passage, QWidget* editor);
    // Ends the recording (what was recorded is kept until the next start, but nothing stores it).
    void stop();

    bool isRecording() const { return m_isRecording; }
    const TypingRecorder& recorder() const { return m_recorder; }
    QString passage() const { return m_passage; }

    // The next passage when the typed text is as long as the passage (in characters); true when it changed.
    bool advanceIfDone(const QString& typed, const std::optional<TypingProfile>& stored, TypingPractice::Language language);
    // The next passage now.
    void skip(const std::optional<TypingProfile>& stored, TypingPractice::Language language);
    // Merges the recording into the stored profile, adopts it into the settings, stops and says so.
    void save(ConfigManager& configManager, HaldenHUD& hud);

    // What a key press in the focused editor is: fed as a key, or stops the recording (Escape), or nothing
    // (an auto-repeat).
    struct Verdict {
        std::optional<RecordedKey> feed;
        bool stops = false;
    };
    static Verdict classify(const QKeyEvent& event);

Q_SIGNALS:
    void recordingChanged(bool recording);
    void recorderChanged();
    void passageChanged(const QString& passage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void feed(const RecordedKey& key, const QKeyEvent& event);
    void nextPassage(const std::optional<TypingProfile>& stored, TypingPractice::Language language);

    bool m_isRecording = false;
    bool m_filterInstalled = false;
    TypingRecorder m_recorder;
    QString m_passage;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_window; // the editor's window when recording started
    // The last press handled: a press travels through the filter once per receiver.
    const QEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
};
