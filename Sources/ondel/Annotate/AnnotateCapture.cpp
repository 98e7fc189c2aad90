/*
 * Records a screen while logging ink keys and the pointer, then has a helper process make a movie
 * from the recording and a plan. start() opens the recorder on a worker and sets up keys, pill and
 * overlay once the worker is done. finish() takes the running capture apart, whether stop(), the
 * recorder's own end or the destructor calls for it, and writes the plan. Only stop() goes on to
 * exportMovie(). Exports may still run when a new capture begins, and their progress and results
 * then leave the pill to that capture.
 */
#include "ondel/Annotate/AnnotateCapture.h"

#include "ondel/Annotate/CaptureKeys.h"
#include "ondel/Annotate/CaptureLeftover.h"
#include "ondel/Annotate/CaptureOverlay.h"
#include "ondel/Annotate/CapturePill.h"
#include "ondel/Annotate/PointerWatch.h"
#include "ondel/Annotate/ScreenRecorder.h"
#include "ondel/Annotate/ServerClock.h"
#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/X11/X11GlobalHotKeys.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcAnnotate, "com.quorlin.ondel.Annotate")

namespace ondel {

namespace {

// Given to both the recorder and the plan, which must agree on it.
constexpr int fps = 30;
constexpr qint64 exportLeastMs = 10 * 60 * 1000;
// Set on a helper process by the time limit just before the kill, so that the finished handler can
// tell this end from a crash.
constexpr const char* timedOutProperty = "timedOut";

Refusal refusal(const char* code, const QString& message) { return {QString::fromLatin1(code), message}; }

// DISPLAY alone does not settle it, since a Wayland session may set it for XWayland; Qt itself
// must run on xcb. The cast turns away an application object without a GUI.
bool hasX11Display() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::platformName() == u"xcb"
           && !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Grows with the height of the area: 1080 rows give 4, and 540 or fewer give the least, 2.
double penRadius(int height) { return std::max(2.0, height / 270.0); }

// A message another sentence follows: the helper's and FFmpeg's end without a full stop.
QString sentence(const QString& message) {
    return message.endsWith(u'.') || message.endsWith(u'?') || message.endsWith(u'!') ? message : message + u'.';
}

using EngineFiles::shownPath;

} // namespace

// All that belongs to one capture. The order of the members matters: the clock reads the recorder
// through a bare pointer, so the recorder is declared before it and destroyed after it.
struct AnnotateCapture::Recording {
    std::unique_ptr<ScreenRecorder> recorder;
    // The X server's time of the keys and the pointer, onto the recorder's timeline.
    std::shared_ptr<ServerClock> clock;
    // Empty when the watch could not be started; the capture then has no trail and no clicks.
    std::unique_ptr<PointerWatch> pointer;
    quint64 number = 0; // which capture it is
    QString base;   // folder and name, without an extension
    QRect area;     // the recorded part of the screen
    QRect workArea; // where the pill goes
    bool followCamera = true;
    // Its strokes, lasers and pins carry server stamps until finish() puts them on the timeline.
    CaptureLog log;
    // Set from press to release, which is how key() tells a repeated press from a new one.
    std::optional<CaptureLog::Hold> pen;
    std::optional<CaptureLog::Hold> laser;

    // newBaseName() tests the same three endings, so a change here has to be made there too.
    QString raw() const { return base + QStringLiteral(".recording.mkv"); }
    QString plan() const { return base + QStringLiteral(".plan.json"); }
    QString movie() const { return base + QStringLiteral(".mp4"); }
};

// One run of the helper. It stays in m_exports until exported() takes it off the list and deletes
// it, or the destructor does.
struct AnnotateCapture::Export {
    QProcess* process = nullptr;
    QString plan;
    QString raw;
    QString movie;
    // Output not yet ended by a newline, since a read may stop in the middle of a line.
    QByteArray pendingOutput;
    // Set by the helper's own "done" line; an exit code of 0 is not enough for success.
    bool done = false;
};

AnnotateCapture::AnnotateCapture(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    if (!m_services.startRecorder) m_services.startRecorder = &ScreenRecorder::start;
    CaptureLeftover::tidy(m_services.leftoverNote);
}

AnnotateCapture::~AnnotateCapture() {
    if (m_recording) {
        const Finished kept = finish();
        qCInfo(lcAnnotate) << "The engine stops during a capture; the recording is kept" << kept.plan;
    }
    for (Export* job : std::as_const(m_exports)) {
        // Disconnected first, because the killed process would otherwise report to exported(),
        // which changes the list under this loop and deletes the job a second time.
        job->process->disconnect(this);
        job->process->kill();
        job->process->waitForFinished(3000);
        // The half-made movie goes; the recording and the plan stay for another try.
        QFile::remove(job->movie);
        delete job;
    }
    delete m_overlay;
    delete m_pill;
}

// The first state that fits is given: a capture that runs while an older one is still being
// exported is "recording".
QString AnnotateCapture::state() const {
    if (!hasX11Display()) return QStringLiteral("unavailable");
    if (m_recording) return QStringLiteral("recording");
    if (m_starting) return QStringLiteral("starting");
    if (!m_exports.isEmpty()) return QStringLiteral("exporting");
    return QStringLiteral("idle");
}

QJsonObject AnnotateCapture::status() const {
    QJsonObject status{{QStringLiteral("state"), state()}};
    if (m_recording) status.insert(QStringLiteral("recording"), m_recording->raw());
    return status;
}

// The environment variable goes before Qt's own lookup; one that is set but empty counts as unset.
QString AnnotateCapture::moviesFolder() {
    QString videos = qEnvironmentVariable("XDG_VIDEOS_DIR");
    if (videos.isEmpty()) videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return QDir(videos).filePath(QStringLiteral("Quorlin"));
}

// A second capture within the same second gets " (2)" behind its name, a third " (3)". All three
// endings count, because a failed export leaves a recording and a plan without a movie.
QString AnnotateCapture::newBaseName(const QString& folder, const QDateTime& now) {
    const QString stem = QStringLiteral("Capture ") + now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir dir(folder);
    const auto taken = [&](const QString& name) {
        for (const char* ending : {".mp4", ".recording.mkv", ".plan.json"})
            if (QFileInfo::exists(dir.filePath(name + QLatin1String(ending)))) return true;
        return false;
    };
    QString name = stem;
    for (int n = 2; taken(name); ++n) name = QStringLiteral("%1 (%2)").arg(stem).arg(n);
    return dir.filePath(name);
}

void AnnotateCapture::command(const QString& action, Reply reply) {
    if (action == u"start") return start(std::move(reply));
    if (action == u"stop") return stop(std::move(reply));
    // A toggle during the start goes to stop(), which refuses it with a message of its own, and
    // not to a second start.
    if (action == u"toggle") return m_recording || m_starting ? stop(std::move(reply)) : start(std::move(reply));
    reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("A capture needs the action start, stop or toggle."))));
}

// The reply is given at once for a refusal found here, otherwise when the worker has opened the
// recorder or failed to.
void AnnotateCapture::start(Reply reply) {
    if (m_recording || m_starting)
        return reply(EngineReplies::error(refusal("busy", QStringLiteral("A capture is already running."))));
    if (!hasX11Display())
        return reply(EngineReplies::error(refusal("no-display", QStringLiteral("There is no X display to capture."))));
    if (!ScreenRecorder::hasGrabber())
        return reply(EngineReplies::error(
            refusal("unavailable", QStringLiteral("FFmpeg on this system has no X11 screen grabber (x11grab)."))));
    const QString folder = moviesFolder();
    if (!QDir().mkpath(folder))
        return reply(EngineReplies::error(refusal("failed", QStringLiteral("The folder %1 could not be made.").arg(folder))));

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return reply(EngineReplies::error(refusal("no-display", QStringLiteral("There is no screen to capture."))));
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    // Qt measures the screen in logical pixels and the grabber in device pixels. Clearing the
    // lowest bit makes both sides even, as common video formats need: 1707 by 1067 at a ratio of
    // 1.5 rounds to 2561 by 1601 and is captured as 2560 by 1600.
    const QRect area(QPoint(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio)),
                     QSize(qRound(geometry.width() * ratio) & ~1, qRound(geometry.height() * ratio) & ~1));

    auto recording = std::make_shared<Recording>();
    recording->number = ++m_started;
    recording->base = newBaseName(folder, QDateTime::currentDateTime());
    recording->area = area;
    recording->workArea = screen->availableGeometry();
    recording->followCamera = m_services.settings->followsWithCamera();
    ScreenRecorder::Options options;
    options.file = recording->raw();
    options.area = area;
    options.display = qgetenv("DISPLAY");
    options.fps = fps;
    options.soundServer = m_services.soundServer;
    options.minimumFreeBytes = m_services.leastFreeBytes;
    const QString microphone = m_services.microphone ? m_services.microphone() : QString();
    // The system default is not passed on under its settings name; the option is left as it was
    // for it.
    if (microphone != EngineSettings::systemDefaultMicrophone) options.microphone = microphone.toUtf8();

    m_starting = true;
    // The recorder calls from its thread; the capture joins that thread before it goes, so `this` is still there.
    auto stopped = [this, number = recording->number](const QString& why) {
        // Queued onto this object's thread, where m_recording and the pill are used without a
        // lock. The number tells a late call about an older capture from one about this capture.
        QMetaObject::invokeMethod(this, [this, number, why] { stoppedByItself(number, why); }, Qt::QueuedConnection);
    };
    // Opening the recorder may take a while, so it is done off the object's thread. Until the
    // second function runs, the new capture is held only by these lambdas and m_starting keeps a
    // second start out.
    runOnWorker<std::optional<Refusal>>(this, [recording, options, stopped, startRecorder = m_services.startRecorder]() -> std::optional<Refusal> {
        auto recorder = startRecorder(options, stopped);
        if (!recorder) {
            // A recorder that fails may already have begun its file.
            QFile::remove(options.file);
            return recorder.error();
        }
        recording->recorder = std::move(*recorder);
        recording->clock = std::make_shared<ServerClock>([timeline = recording->recorder.get()] { return timeline->nowMs(); });
        auto pointer = PointerWatch::start(options.display, recording->clock);
        if (pointer) recording->pointer = std::move(*pointer);
        else qCWarning(lcAnnotate) << "Capturing without the pointer's trail:" << pointer.error();
        return std::nullopt;
    }, [this, recording, reply](std::optional<Refusal> refused) {
        m_starting = false;
        // Taken out even when the start was refused, so that the reason cannot be laid to the next
        // capture.
        const std::optional<QString> stoppedEarly = std::exchange(m_stoppedEarly, std::nullopt);
        if (refused) return reply(EngineReplies::error(*refused));
        const quint64 number = recording->number;
        // Moving the owner does not move the recorder itself, so the bare pointer inside the clock
        // stays good.
        m_recording = std::make_unique<Recording>(std::move(*recording));
        // The note names the raw file for as long as the capture runs. finish() clears it, and the
        // constructor hands the same note to tidy(), for a capture that never got as far as
        // finish().
        CaptureLeftover::note(m_services.leftoverNote, m_recording->raw());
        installKeys();
        if (!m_pill) {
            m_pill = new CapturePill;
            m_pill->reveal = &AnnotateCapture::revealFile;
        }
        const auto keys = [this](CaptureKeys::Tool tool) { return m_services.settings->captureKeys(int(tool)); };
        m_pill->showRecording(m_recording->workArea, CaptureKeys::hint(keys));
        // Built anew for each capture, because its area and pen width are those of the captured
        // screen; the pill is kept.
        delete m_overlay;
        m_overlay = new CaptureOverlay(m_recording->area, penRadius(m_recording->area.height()));
        qCInfo(lcAnnotate) << "Capturing" << m_recording->area << "into" << m_recording->raw();
        reply(EngineReplies::ok());
        // It did start; it ends as any capture whose recorder stops, and the pill says why.
        if (stoppedEarly) stoppedByItself(number, *stoppedEarly);
    });
}

// Failures here are logged and borne: a capture still records with no ink keys, or with only those
// that could be taken.
void AnnotateCapture::installKeys() {
    if (!m_keys) m_keys = std::make_unique<X11GlobalHotKeys>();
    QPointer<AnnotateCapture> self(this);
    if (const auto installed = m_keys->installHandler([self](quint32 id, GlobalHotKeys::Event event) {
            if (self) self->key(id, event == GlobalHotKeys::Event::pressed);
        });
        !installed) {
        qCWarning(lcAnnotate) << "No ink keys:" << installed.error().description();
        return;
    }
    for (const CaptureKeys::Tool tool : CaptureKeys::tools) {
        const auto combination = CaptureKeys::parse(m_services.settings->captureKeys(int(tool)));
        if (!combination) continue;
        // The id is the tool's number plus one; key() and removeKeys() count on the same shift.
        if (const auto taken = m_keys->registerHotKey(quint32(tool) + 1, combination->keyCode, combination->modifierBits); !taken)
            qCWarning(lcAnnotate) << "The keys" << m_services.settings->captureKeys(int(tool)) << "could not be taken:"
                                  << taken.error().error.description();
    }
}

// The combinations are held only while a capture runs, so other programs can have them in between.
void AnnotateCapture::removeKeys() {
    if (!m_keys) return;
    for (const CaptureKeys::Tool tool : CaptureKeys::tools) m_keys->unregisterHotKey(quint32(tool) + 1);
    m_keys->removeHandler();
}

void AnnotateCapture::key(quint32 id, bool pressed) {
    // An event that comes after finish() finds no recording and is dropped. Ids 1 to 3 become the
    // tools 0 to 2.
    if (!m_recording || id < 1 || id > 3) return;
    const auto tool = CaptureKeys::Tool(id - 1);
    Recording& r = *m_recording;
    // When and where the keys went down or up, not when this got to them.
    const auto& moment = m_keys->currentKey();
    // Without the event's own data, the time and the cursor's place at this moment have to do.
    const qint64 now = moment ? r.clock->heard(moment->serverTime) : r.clock->stampNow();
    const QPointF at = moment ? QPointF(moment->pointer) : QPointF(QCursor::pos());
    switch (tool) {
    case CaptureKeys::Tool::pin:
        if (pressed) r.log.pins.append({now, at});
        return;
    case CaptureKeys::Tool::pen:
    case CaptureKeys::Tool::laser: {
        auto& hold = tool == CaptureKeys::Tool::pen ? r.pen : r.laser;
        auto& done = tool == CaptureKeys::Tool::pen ? r.log.strokes : r.log.lasers;
        // A repeated press while the hold is set, or a release without one, changes nothing.
        if (pressed && !hold) {
            hold = CaptureLog::Hold{now, now, at, std::nullopt};
            if (tool == CaptureKeys::Tool::pen) m_overlay->beginPen();
            else m_overlay->beginLaser();
        } else if (!pressed && hold) {
            hold->endMs = now;
            hold->endAt = at;
            done.append(*hold);
            hold.reset();
            m_overlay->end();
        }
        return;
    }
    }
}

// Needs a running capture. m_recording is emptied first, so state() and key() see none from here
// on. The recorder and the pointer watch are stopped before any stamp is converted, and the plan
// is built from the converted ones.
AnnotateCapture::Finished AnnotateCapture::finish() {
    std::unique_ptr<Recording> r = std::move(m_recording);
    CaptureLeftover::clear(m_services.leftoverNote);
    removeKeys();
    if (m_overlay) m_overlay->end();
    // Stamped before the recorder is stopped, as stopping may take time.
    const qint64 now = r->clock->stampNow();
    // A key still down at the end is logged as if it ended now, but without a place of release.
    for (auto* hold : {&r->pen, &r->laser})
        if (*hold) {
            (*hold)->endMs = now;
            (hold == &r->pen ? r->log.strokes : r->log.lasers).append(**hold);
        }
    const ScreenRecorder::Facts facts = r->recorder->stop();
    if (r->pointer) {
        r->pointer->stop();
        r->log.trail = r->pointer->trail();
        r->log.clicks = r->pointer->clicks();
        r->pointer.reset();
    }
    // Everything is heard: the clock stands where it best can.
    for (auto* holds : {&r->log.strokes, &r->log.lasers})
        for (CaptureLog::Hold& hold : *holds) {
            hold.startMs = r->clock->timeline(hold.startMs);
            hold.endMs = r->clock->timeline(hold.endMs);
        }
    for (PointerWatch::Sample& pin : r->log.pins) pin.ms = r->clock->timeline(pin.ms);
    Finished finished{r->raw(), {}, facts.durationMs, facts.failure, facts.diskFull};
    // Nothing was recorded, so the file goes. The plan's name stays empty, which keeps stop() from
    // exporting.
    if (facts.durationMs <= 0) {
        QFile::remove(r->raw());
        return finished;
    }
    r->log.video = r->raw();
    r->log.out = r->movie();
    // The corner is the one asked for, the size the one the recorder reports.
    r->log.area = QRect(r->area.topLeft(), QSize(facts.width, facts.height));
    r->log.durationMs = facts.durationMs;
    r->log.sound = facts.sound;
    r->log.fps = fps;
    r->log.followCamera = r->followCamera;
    const QByteArray plan = QJsonDocument(CapturePlan::build(r->log)).toJson(QJsonDocument::Compact);
    if (EngineFiles::writePrivate(r->plan(), plan)) {
        finished.plan = r->plan();
    } else {
        qCWarning(lcAnnotate) << "The export plan could not be written beside" << r->raw();
        // Less room than the plan, or than a capture needs to start: the disk had none for the plan.
        if (!ScreenRecorder::hasRoom(QFileInfo(r->raw()).path(), std::max(m_services.leastFreeBytes, qint64(plan.size()))))
            finished.diskFull = true;
    }
    return finished;
}

void AnnotateCapture::stop(Reply reply) {
    if (!m_recording)
        return reply(EngineReplies::error(refusal("not-recording", m_starting ? QStringLiteral("The capture is still starting.")
                                                                                : QStringLiteral("No capture is running."))));
    // finish() empties m_recording, so the movie's name has to be read before it.
    const QString movie = m_recording->movie();
    const Finished finished = finish();
    // The answer says that the capture has ended, not that there is a movie; how the export went
    // is told later by the pill and the log.
    reply(EngineReplies::ok());
    if (finished.durationMs > 0 && !finished.failure && !finished.diskFull && !finished.plan.isEmpty())
        return exportMovie(finished.plan, finished.raw, movie, finished.durationMs);
    if (finished.failure) qCWarning(lcAnnotate) << "The capture could not be finished:" << *finished.failure;
    if (m_pill) m_pill->showResult(unfinishedText(finished), QFileInfo::exists(finished.raw) ? finished.raw : QString(), true);
}

// The first cause that fits is told, so with both a full disk and a failure the text speaks of the
// space. The last sentence is left for a recording whose plan could not be written.
QString AnnotateCapture::unfinishedText(const Finished& finished) {
    const QString folder = QFileInfo(finished.raw).path();
    const bool kept = QFileInfo::exists(finished.raw);
    if (!kept) return QStringLiteral("The capture recorded nothing.");
    if (finished.diskFull)
        return ScreenRecorder::notEnoughSpace(folder, QStringLiteral("to make the movie"))
               + (finished.plan.isEmpty() ? QStringLiteral(" The recording is kept there.") : QStringLiteral(" The recording and its plan are kept there."));
    if (finished.failure) return keptText(*finished.failure, finished.raw);
    return QStringLiteral("The export plan could not be written; the recording is kept in %1.").arg(shownPath(finished.raw));
}

QString AnnotateCapture::keptText(const QString& why, const QString& raw) {
    return QStringLiteral("%1 What was recorded is kept in %2.").arg(sentence(why), shownPath(QFileInfo(raw).path()));
}

void AnnotateCapture::stoppedByItself(quint64 number, const QString& why) {
    // Before its start is answered (the recorder may stop in its first moment): it ends once the start is.
    if (m_starting && number == m_started) {
        m_stoppedEarly = why;
        return;
    }
    if (!m_recording || m_recording->number != number) return; // that capture has ended already
    // Ends as stop() does but without an export: a recording of some length stays on disk, with
    // its plan if that could be written.
    const QString raw = finish().raw;
    qCWarning(lcAnnotate) << "The capture stopped:" << why;
    const bool kept = QFileInfo::exists(raw);
    const QString text = kept ? keptText(why, raw) : QStringLiteral("%1 Nothing was recorded.").arg(why);
    if (m_pill) m_pill->showResult(text, kept ? raw : QString(), true);
}

// Runs the helper on the plan and follows its standard output, where each line is a JSON object
// that may carry "progress" or "done". The job lives until exported() has dealt with it.
void AnnotateCapture::exportMovie(const QString& plan, const QString& raw, const QString& movie, qint64 recordedMs) {
    auto* job = new Export;
    job->plan = plan;
    job->raw = raw;
    job->movie = movie;
    job->process = new QProcess(this);
    m_exports.append(job);
    if (m_pill && !m_recording) m_pill->showExporting(0);
    connect(job->process, &QProcess::readyReadStandardOutput, this, [this, job] {
        job->pendingOutput += job->process->readAllStandardOutput();
        qsizetype end;
        // Handles whole lines only. If a read brings one full line and the first half of another,
        // the half stays in pendingOutput until the next read completes it.
        while ((end = job->pendingOutput.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(job->pendingOutput.left(end)).object();
            job->pendingOutput.remove(0, end + 1);
            if (line.contains(QStringLiteral("done"))) job->done = true;
            const QJsonValue progress = line.value(QStringLiteral("progress"));
            if (progress.isDouble() && m_pill && !m_recording) m_pill->showExporting(progress.toDouble());
        }
    });
    connect(job->process, &QProcess::finished, this, [this, job](int code, QProcess::ExitStatus status) {
        QString message = QString::fromUtf8(job->process->readAllStandardError()).trimmed();
        // Of several lines of error output only the last is shown.
        if (const qsizetype last = message.lastIndexOf(u'\n'); last >= 0) message = message.mid(last + 1);
        message.remove(QRegularExpression(QStringLiteral("^pennet-helper: ")));
        if (job->process->property(timedOutProperty).toBool()) message = QStringLiteral("The export took too long and was stopped.");
        if (message.isEmpty()) message = QStringLiteral("The capture helper stopped without saying why.");
        // Success takes all four: a normal exit, code 0, the "done" line and a movie on disk.
        exported(job, status == QProcess::NormalExit && code == 0 && job->done && QFileInfo::exists(job->movie), message);
    });
    // A process that could not be started never emits finished, so this case needs its own way to
    // exported(). A crash does emit it and is handled above.
    connect(job->process, &QProcess::errorOccurred, this, [this, job](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            exported(job, false, QStringLiteral("The capture helper %1 could not be started.").arg(m_services.helper));
    });
    // A helper that hangs does not keep the capture busy for ever; the recording stays for another try.
    QTimer::singleShot(int(std::clamp<qint64>(recordedMs * 20, exportLeastMs, std::numeric_limits<int>::max())), job->process,
                       [process = job->process] {
                           process->setProperty(timedOutProperty, true);
                           process->kill();
                       });
    job->process->start(m_services.helper, {QStringLiteral("export"), plan});
}

void AnnotateCapture::exported(Export* job, bool succeeded, const QString& message) {
    // Only the first report of a job counts; one no longer in the list has been dealt with
    // already.
    if (!m_exports.removeOne(job)) return;
    // Deleted later, because this runs inside one of the process's own signals.
    job->process->deleteLater();
    if (succeeded) {
        // The recording and the plan are given up only now that the movie is there. After a
        // failure it is the other way round: they stay and the half-made movie goes.
        QFile::remove(job->raw);
        QFile::remove(job->plan);
        qCInfo(lcAnnotate) << "The annotated movie is" << job->movie;
        if (m_pill && !m_recording) m_pill->showResult(QStringLiteral("Saved to %1").arg(shownPath(job->movie)), job->movie, false);
    } else {
        QFile::remove(job->movie);
        qCWarning(lcAnnotate) << "The export failed:" << message;
        if (m_pill && !m_recording)
            m_pill->showResult(QStringLiteral("The movie could not be made: %1 The recording and its plan are kept in %2.")
                                   .arg(sentence(message), shownPath(QFileInfo(job->raw).path())),
                               job->raw, true);
    }
    delete job;
}

// Asks the desktop's file manager over D-Bus to show the file among its neighbours. The call
// blocks for up to three seconds; if it fails or no such service answers, the folder is opened
// instead.
void AnnotateCapture::revealFile(const QString& file) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (answer.type() == QDBusMessage::ReplyMessage) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath())))
        qCWarning(lcAnnotate) << "No file manager could show" << file;
}

} // namespace ondel
