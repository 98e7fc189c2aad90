/*
 * Records the microphone to a WAV file and then has a helper process turn that file into text. A
 * recording moves from idle through starting to recording, takes in sample blocks as they arrive,
 * and passes through closing back to idle once the capture has let go. The open file and its byte
 * count belong to that one recording, while the transcription counter covers helper processes from
 * earlier ones, so a new recording may begin while they run. The WAV header goes in first with a
 * size of 0 and is overwritten with the true size at the end.
 */
#include "ondel/Meetings.h"

#include "ondel/Capture.h"
#include "ondel/EngineFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcMeetings, "com.quorlin.ondel.Meetings")

namespace ondel {

namespace {

constexpr qsizetype longestTitle = 80;
constexpr int transcriptionTimeoutMs = 6 * 60 * 60 * 1000;

Refusal refusal(const char* code, const QString& message) { return {QString::fromLatin1(code), message}; }

void appendLE32(QByteArray& bytes, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    bytes.append(b, 4);
}
void appendLE16(QByteArray& bytes, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    bytes.append(b, 2);
}

} // namespace

Meetings::Meetings(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    connect(m_services.capture, &Capture::samples, this, &Meetings::recorded);
}

Meetings::~Meetings() {
    // A recording still open keeps what was recorded: its header is made right.
    if (m_file && m_file->isOpen()) {
        m_file->seek(0);
        m_file->write(wavHeader(quint32(m_dataBytes)));
        m_file->close();
    }
}

QString Meetings::state() const {
    switch (m_phase) {
    case Phase::starting: return QStringLiteral("starting");
    case Phase::recording: return QStringLiteral("recording");
    case Phase::closing:
    case Phase::idle: break;
    }
    // Closing already counts as transcribing, so a caller polling the state sees no idle gap
    // between the end of the recording and the start of its transcription.
    return m_transcriptions > 0 || m_phase == Phase::closing ? QStringLiteral("transcribing") : QStringLiteral("idle");
}

QString Meetings::safeTitle(const QString& title) {
    QString kept;
    // Dots and slashes are dropped, so a title cannot lead out of the folder: "../a: b" becomes "a
    // b". Halves of surrogate pairs are no letters either, so the later cut cannot split a
    // character.
    for (const QChar c : title)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_') kept += c;
    kept = kept.simplified();
    // The cut may fall right after a blank, hence the second trim.
    return kept.left(longestTitle).trimmed();
}

QByteArray Meetings::wavHeader(quint32 dataBytes) {
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own first 8 bytes, so 44 - 8 = 36 is added to the
    // samples. One second at 16 kHz is 32000 bytes, which gives 32036 here and 32000 in the data
    // field.
    appendLE32(wav, dataBytes + 36);
    wav.append("WAVEfmt ");
    appendLE32(wav, 16);
    appendLE16(wav, 1);  // PCM
    appendLE16(wav, 1);  // mono
    appendLE32(wav, Capture::sampleRate);
    appendLE32(wav, Capture::sampleRate * 2);
    appendLE16(wav, 2);
    appendLE16(wav, 16);
    wav.append("data");
    appendLE32(wav, dataBytes);
    return wav;
}

QString Meetings::newFileName(const std::optional<QString>& title) const {
    QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (title) {
        const QString safe = safeTitle(*title);
        if (!safe.isEmpty()) base += u' ' + safe;
    }
    const QDir folder(m_services.folder);
    QString name = base + QStringLiteral(".wav");
    // A taken name gets " (2)", then " (3)" and so on. The base cannot contain a "%", because the
    // title filter removes it, so the second arg finds only its own placeholder.
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n) name = QStringLiteral("%1 (%2).wav").arg(base).arg(n);
    return folder.filePath(name);
}

void Meetings::record(const std::optional<QString>& title, Reply reply) {
    if (m_phase != Phase::idle) {
        reply(EngineReplies::error(refusal("busy", QStringLiteral("A meeting is already being recorded."))));
        return;
    }
    if (!EngineFiles::makePrivateFolder(m_services.folder)) {
        reply(EngineReplies::error(refusal("failed", QStringLiteral("The meetings folder could not be made."))));
        return;
    }
    auto file = std::make_unique<QFile>(newFileName(title));
    // NewOnly makes the open fail if the name was taken since it was chosen, so an existing
    // recording is never overwritten.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly) || file->write(wavHeader(0)) != 44) {
        reply(EngineReplies::error(refusal("failed", QStringLiteral("The meeting recording could not be written."))));
        return;
    }
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_file = std::move(file);
    m_dataBytes = 0;
    // Leaving idle before the microphone is asked for makes a second request get "busy" while the
    // first still waits.
    m_phase = Phase::starting;
    m_services.capture->acquire(Capture::User::meeting, m_services.microphone(), [this, reply](std::optional<QString> failure) {
        if (failure) {
            m_file->remove();
            m_file.reset();
            m_phase = Phase::idle;
            reply(EngineReplies::error(refusal("no-microphone", *failure)));
            return;
        }
        m_phase = Phase::recording;
        reply(EngineReplies::ok());
    });
}

void Meetings::recorded(const QByteArray& pcm) {
    // Blocks are still accepted while closing, since samples may arrive until the release is
    // confirmed. Those that come while starting are dropped.
    if ((m_phase != Phase::recording && m_phase != Phase::closing) || !m_file) return;
    // The header stores the data size plus 36 in 32 bits, so the samples must stay 36 bytes below
    // that limit. A block that would cross it is left out whole.
    if (m_dataBytes + quint64(pcm.size()) > 0xFFFFFFFFull - 36) return; // a WAV file ends at 4 GB
    if (m_file->write(pcm) == pcm.size()) m_dataBytes += quint64(pcm.size());
}

void Meetings::stop(Reply reply) {
    if (m_phase != Phase::recording) {
        reply(EngineReplies::error(refusal("not-recording", QStringLiteral("No meeting is being recorded."))));
        return;
    }
    m_phase = Phase::closing;
    m_services.capture->release(Capture::User::meeting, [this, reply] {
        const QString path = m_file->fileName();
        const bool written = m_file->seek(0) && m_file->write(wavHeader(quint32(m_dataBytes))) == 44 && m_file->flush();
        m_file->close();
        m_file.reset();
        m_phase = Phase::idle;
        if (!written) {
            reply(EngineReplies::error(refusal("failed", QStringLiteral("The meeting recording could not be written."))));
            return;
        }
        // Started before the reply, so a caller who asks for the state on receiving it can already
        // see the transcription.
        transcribe(path);
        reply(EngineReplies::ok());
    });
}

void Meetings::transcribe(const QString& wav) {
    const auto model = m_services.model();
    if (!model) {
        qCWarning(lcMeetings) << "No speech model is installed; the meeting is kept without a transcript";
        return;
    }
    ++m_transcriptions;
    auto* process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PENNET_SPEECH_MODELS"), model->root);
    process->setProcessEnvironment(environment);
    // Must run exactly once per process, or the counter goes wrong. Deletion is deferred, so the
    // output can still be read below.
    const auto finished = [this, process, wav](bool succeeded) {
        --m_transcriptions;
        process->deleteLater();
        if (!succeeded) {
            qCWarning(lcMeetings) << "The meeting could not be transcribed:" << process->readAllStandardError().trimmed();
            return;
        }
        const QJsonObject result = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
        const QString text = result.value(QStringLiteral("text")).toString();
        // The time in the name contains dots, so only the last suffix may go: "2030-01-02 10.20.30
        // Plan.wav" becomes "2030-01-02 10.20.30 Plan.txt".
        const QString transcript = QFileInfo(wav).path() + u'/' + QFileInfo(wav).completeBaseName() + QStringLiteral(".txt");
        if (!EngineFiles::writePrivate(transcript, text.toUtf8() + '\n'))
            qCWarning(lcMeetings) << "The meeting's transcript could not be written";
    };
    connect(process, &QProcess::finished, this, [process, finished](int code, QProcess::ExitStatus status) {
        finished(status == QProcess::NormalExit && code == 0);
    });
    // A process that fails to start emits no finished signal, so this case is handled here. A
    // crash emits both signals and is left to the handler above.
    connect(process, &QProcess::errorOccurred, this, [finished](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finished(false);
    });
    // The timer is bound to the process and lapses with it. A kill ends as a crash exit and so
    // counts as a failure.
    QTimer::singleShot(transcriptionTimeoutMs, process, [process] { process->kill(); });
    process->start(m_services.helper, {QStringLiteral("transcribe"), wav, QStringLiteral("--locale"), model->locale});
}

} // namespace ondel
