#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <expected>
#include <functional>
#include <optional>

namespace ondel {

// One live transcription: `pennet-helper transcribe-stream` fed with speech PCM as it is recorded. Decoding runs
// while the recording goes on, so at the end only the tail is left to decode.
class StreamRecognizer : public QObject {
    Q_OBJECT
public:
    // The segment texts joined by single spaces, or the helper's message when it failed.
    using Outcome = std::expected<QString, QString>;

    struct Launch {
        QString helper;     // the helper executable
        QString modelsRoot; // the folder holding the model's folder (PENNET_SPEECH_MODELS)
        QString locale;     // "en-US"
    };

    explicit StreamRecognizer(QObject* parent = nullptr);
    ~StreamRecognizer() override;

    // Starts the helper; input written before it has loaded its model waits in its queue.
    bool start(const Launch& launch);
    void feed(const QByteArray& pcm);
    // Ends the input and waits for the helper's last line, at most `timeoutMs` after the last line before it: a
    // recognizer still decoding a long backlog on a busy machine is not given up on while it makes progress.
    void finish(int timeoutMs, std::function<void(Outcome)> done);
    // Ends the helper at once; nothing is reported.
    void cancel();

private:
    void readLines();
    void ended();
    void complete(Outcome outcome);
    QString failureText();

    QProcess m_process;
    QTimer m_deadline;
    QByteArray m_pending;
    QStringList m_segments;
    bool m_done = false;
    std::optional<QString> m_failure;
    std::function<void(Outcome)> m_finished;
};

} // namespace ondel
