#pragma once

#include "ondel/EngineReplies.h"
#include "ondel/SpeechModels.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ActiveWindowInfo;
class PasteKeystroke;
class QtPasteboard;

namespace ondel {

class AnnotateCapture;
class Capture;
class Dictation;
class EngineSettings;
class History;
class Meetings;
class RecordingFeedback;
class RecordingPill;
class Vocabulary;

// The engine behind the control protocol: settings, models, vocabulary, status, dictation with its pill and
// sounds, the last dictation pasted again, meetings and the annotated screen capture. Main thread; blocking questions to the sound server and
// the display run on worker threads.
class Engine : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString dataFolder;
        QString helper;     // the capture helper executable
        QByteArray soundServer; // empty: the session's sound server
        // The sound server's microphones, asked on a worker thread; none when it cannot be reached. When empty, the
        // sound server is asked.
        std::function<std::optional<QStringList>()> microphones;
    };

    explicit Engine(Options options, QObject* parent = nullptr);
    ~Engine() override;

    // Answers one command of the protocol.
    void handle(const QJsonObject& command, Reply reply);

    // The capture helper beside the executable, else in the build tree's helper folder.
    static QString findHelper(const QString& executableFolder);

private:
    struct Inputs {
        bool reachable = false;
        QStringList names;
    };
    // A "settings-set" waiting for its turn.
    struct Change {
        QString key;
        QString value;
        Reply reply;
        std::optional<Inputs> inputs; // once its worker has asked the sound server
    };

    void status(Reply reply);
    void settingsGet(Reply reply);
    void settingsSet(const QJsonObject& command, Reply reply);
    void applyChanges();
    void apply(const Change& change);
    void modelList(Reply reply);
    void modelChoices(const QJsonObject& command, Reply reply);
    void modelUse(const QJsonObject& command, Reply reply);
    void vocabularyAdd(const QJsonObject& command, Reply reply);
    void vocabularyRemove(const QJsonObject& command, Reply reply);
    void dictation(const QJsonObject& command, Reply reply);
    void pill(const QJsonObject& command, Reply reply);
    void pasteLast(Reply reply);
    void dictationPhase(int phase);

    // The server's microphones, asked on a worker thread; `done` runs on the main thread.
    void withInputs(std::function<void(Inputs)> done);
    std::function<std::optional<QStringList>()> microphoneList() const;
    QList<EngineModel> models() const;
    std::optional<EngineModel> modelInUse() const;
    QJsonObject modelObject(const EngineModel& model, const std::optional<EngineModel>& inUse) const;

    Options m_options;
    std::unique_ptr<EngineSettings> m_settings;
    std::unique_ptr<Vocabulary> m_vocabulary;
    std::unique_ptr<History> m_history;
    std::unique_ptr<ActiveWindowInfo> m_windows;
    Capture* m_capture;
    Dictation* m_dictation;
    Meetings* m_meetings;
    AnnotateCapture* m_annotate;
    RecordingPill* m_pill;
    std::unique_ptr<RecordingFeedback> m_feedback;
    std::unique_ptr<QtPasteboard> m_pasteboard; // with a display only
    PasteKeystroke* m_paste = nullptr;
    // The settings changes not yet applied, in the order they came.
    std::deque<std::shared_ptr<Change>> m_changes;
};

} // namespace ondel
