#pragma once

#include "ondel/EngineReplies.h"
#include "ondel/SpeechModels.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace ondel {

class Capture;

// Meeting recordings: the microphone into "meetings/<yyyy-MM-dd HH.mm.ss>[ <title>].wav" in the data folder (16 kHz
// mono speech PCM), and once it stops, `pennet-helper transcribe` on the file and the text beside it as ".txt".
// The recording shares the microphone stream with dictation.
class Meetings : public QObject {
    Q_OBJECT
public:
    struct Services {
        Capture* capture = nullptr;
        QString folder; // "<data>/meetings"
        QString helper;
        std::function<QString()> microphone;
        std::function<std::optional<EngineModel>()> model;
    };

    explicit Meetings(Services services, QObject* parent = nullptr);
    ~Meetings() override;

    void record(const std::optional<QString>& title, Reply reply);
    void stop(Reply reply);
    // "starting", "recording", "transcribing" or "idle"; a recording wins over a transcription of an earlier one.
    QString state() const;

    // What of a title may become part of a file name: letters, digits, blanks, "-" and "_", at most 80 characters.
    static QString safeTitle(const QString& title);
    // The 44-byte header of a 16 kHz mono 16-bit WAV file holding `dataBytes` of samples.
    static QByteArray wavHeader(quint32 dataBytes);

private:
    void recorded(const QByteArray& pcm);
    QString newFileName(const std::optional<QString>& title) const;
    void transcribe(const QString& wav);

    Services m_services;
    enum class Phase { idle, starting, recording, closing } m_phase = Phase::idle;
    std::unique_ptr<QFile> m_file;
    quint64 m_dataBytes = 0;
    int m_transcriptions = 0;
};

} // namespace ondel
