#pragma once

#include "ondel/Annotate/CapturePlan.h"
#include "ondel/Annotate/ScreenRecorder.h"
#include "ondel/EngineReplies.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProcess;
class X11GlobalHotKeys;

namespace ondel {

class CaptureOverlay;
class CapturePill;
class EngineSettings;
class PointerWatch;

// The annotated screen capture ("pennet-capture" start, stop, toggle): the screen under the pointer with the
// microphone into a raw recording in the Videos folder's "Quorlin" folder, the pointer and the held ink keys
// noted on the recording's timeline; at stop the export plan beside it and `pennet-helper export` on it, which
// makes "<name>.mp4". The raw recording and the plan go once the movie is made; a failed export keeps them.
class AnnotateCapture : public QObject {
    Q_OBJECT
public:
    struct Services {
        const EngineSettings* settings = nullptr;
        QString helper;
        QByteArray soundServer;
        std::function<QString()> microphone; // a source name or "system-default"
        qint64 leastFreeBytes = 256ll << 20;  // a capture starts, and goes on, with this much free in the folder
        // Starts the recorder, on a worker thread; ScreenRecorder::start when empty.
        std::function<decltype(ScreenRecorder::start)> startRecorder{};
        // Names the capture under way, for the next engine should this one die during it; none when empty.
        QString leftoverNote{};
    };

    explicit AnnotateCapture(Services services, QObject* parent = nullptr);
    // A capture still running is finished and kept, with its plan, for a later export.
    ~AnnotateCapture() override;

    void command(const QString& action, Reply reply);
    // "unavailable" (no display), "idle", "starting", "recording" or "exporting".
    QString state() const;
    // The status's "capture": its "state" and, while recording, the raw recording's path as "recording".
    QJsonObject status() const;

    // The folder movies go to: the user's Videos folder (XDG_VIDEOS_DIR) and "Quorlin" in it.
    static QString moviesFolder();
    // "Capture 2026-12-19 14.03.07" in `folder`, numbered when that is taken.
    static QString newBaseName(const QString& folder, const QDateTime& now);

private:
    struct Recording;
    struct Export;

    void start(Reply reply);
    void stop(Reply reply);
    void started(std::unique_ptr<Recording> recording, Reply reply);
    void installKeys();
    void removeKeys();
    void key(quint32 id, bool pressed);
    struct Finished {
        QString raw;
        QString plan;                    // empty when none could be written
        qint64 durationMs = 0;           // 0: nothing was recorded (and no file is left)
        std::optional<QString> failure;  // why the recording broke off or could not be finished
        bool diskFull = false;           // the disk had no room for the recording or its plan
    };
    // Ends the recording and writes its plan beside it.
    Finished finish();
    // What the pill says when a stopped capture makes no movie.
    static QString unfinishedText(const Finished& finished);
    // "<why> What was recorded is kept in <the recording's folder>."
    static QString keptText(const QString& why, const QString& raw);
    // The recorder of the capture `number` stopped by itself.
    void stoppedByItself(quint64 number, const QString& why);
    void exportMovie(const QString& plan, const QString& raw, const QString& movie, qint64 recordedMs);
    void exported(Export* job, bool succeeded, const QString& message);
    static void revealFile(const QString& file);

    Services m_services;
    bool m_starting = false;
    quint64 m_started = 0;                 // the number of the last capture started
    std::optional<QString> m_stoppedEarly; // why its recorder stopped by itself before its start was answered
    std::unique_ptr<Recording> m_recording;
    QList<Export*> m_exports;
    std::unique_ptr<X11GlobalHotKeys> m_keys;
    CapturePill* m_pill = nullptr;
    CaptureOverlay* m_overlay = nullptr;
};

} // namespace ondel
