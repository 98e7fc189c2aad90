#pragma once

#include "ondel/EngineReplies.h"
#include "ondel/SpeechModels.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ondel {

class Capture;
class EngineSettings;
class History;
class StreamRecognizer;
class Vocabulary;

// Dictation: "start" records from the microphone into a live recogniser, "stop" answers with the transcript,
// "cancel" drops it. One dictation at a time.
class Dictation : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, starting, recording, finishing };

    struct Services {
        Capture* capture = nullptr;
        EngineSettings* settings = nullptr;
        Vocabulary* vocabulary = nullptr;
        History* history = nullptr;
        std::function<QList<EngineModel>()> models;
        QString helper; // the capture helper executable
        // The class name of the window in front; none without one.
        std::function<std::optional<QString>()> application;
        int finishTimeoutMs = 60000;
    };

    struct Start {
        bool raw = false;
        std::optional<QString> model;
        std::optional<QString> language;
    };

    Dictation(Services services, QObject* parent = nullptr);
    ~Dictation() override;

    void start(const Start& start, Reply reply);
    void stop(Reply reply);
    void cancel(Reply reply);

    Phase phase() const { return m_phase; }
    // The median of the last 20 waits from a stop to its transcript with this model; none before the first.
    std::optional<qint64> medianWaitMs(const QString& modelId) const;
    // The final text of the latest dictation of this run.
    const std::optional<QString>& lastText() const { return m_lastText; }

Q_SIGNALS:
    void phaseChanged(Dictation::Phase phase);

private:
    void setPhase(Phase phase);
    void recorded(const QByteArray& pcm);
    void transcribed(quint64 generation, const QString& text);
    void finishWith(QJsonObject reply);
    std::optional<Refusal> chooseModel(const Start& start, EngineModel& chosen) const;

    Services m_services;
    Phase m_phase = Phase::idle;
    quint64 m_generation = 0;
    StreamRecognizer* m_recognizer = nullptr;
    Start m_current;
    EngineModel m_model;
    qint64 m_recordedBytes = 0;
    std::optional<QString> m_application;
    QElapsedTimer m_stoppedAt;
    Reply m_stopReply;
    std::optional<QString> m_lastText;
    QHash<QString, QList<qint64>> m_waits;
};

} // namespace ondel
