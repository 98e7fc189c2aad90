/*
 * Runs the program from raw arguments to exit status. runHelper silences the libraries, has the
 * arguments read into a job and visits it: short queries and the mirror run directly on the
 * calling thread, while the remaining jobs are wrapped by waitingWork into a function for
 * runAsync. That function runs on a worker thread while the main thread serves the Qt event loop,
 * and the process ends there instead of returning. Failures on either path are handed to `fail`.
 */
#include "pennet-helper/Dispatch.h"

#include "pennet-helper/CommandLine.h"
#include "pennet-helper/Exporter.h"
#include "pennet-helper/LiveTranscriber.h"
#include "pennet-helper/MediaAudio.h"
#include "pennet-helper/MediaMovie.h"
#include "pennet-helper/MediaShrink.h"
#include "pennet-helper/Mirror.h"
#include "pennet-helper/Output.h"
#include "pennet-helper/Permissions.h"
#include "pennet-helper/Phone.h"
#include "pennet-helper/SpeechModel.h"
#include "pennet-helper/Transcriber.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

namespace pennet {

namespace {

// Merges several lambdas into one visitor by inheriting their call operators. A lambda for an
// exact job type wins over a generic `const auto&` one, which therefore serves as the fallback.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};

Result<> notYetAvailable(const Job& job) {
    return failure(QStringLiteral("%1 is not available in this build yet").arg(subcommandName(job)));
}

// One JSON line for the work's result object.
Result<> emitResult(const Result<QJsonObject>& result) {
    if (!result) return std::unexpected(result.error());
    emit(*result);
    return {};
}

// The work of a waiting subcommand.
std::function<Result<>()> waitingWork(const Job& job) {
    // Nothing runs here: the visit only picks a function, which holds its own copy of the job's
    // arguments and does the work when called on the worker thread. The explicit return types are
    // needed because std::visit wants the same type from each branch. The generic branch covers
    // the jobs that runHelper handles itself, and a new job type without a branch of its own would
    // land there too.
    return std::visit(
        Overloaded{
            [](const TranscribeJob& j) -> std::function<Result<>()> {
                return [j] { return emitResult(Transcriber::transcribe(j.file, j.preferred)); };
            },
            [](const TranscribeStreamJob& j) -> std::function<Result<>()> {
                return [j] { return LiveTranscriber::run(j.preferred); };
            },
            [](const SpeechModelJob& j) -> std::function<Result<>()> {
                return [j]() -> Result<> {
                    SpeechModel::run(j.install, j.preferred);
                    return {};
                };
            },
            [](const AudioJob& j) -> std::function<Result<>()> {
                return [j] { return emitResult(Media::exportAudio(j.movie, j.wav)); };
            },
            [](const ProbeJob& j) -> std::function<Result<>()> {
                return [j] { return emitResult(Media::probe(j.movie)); };
            },
            [](const FramesJob& j) -> std::function<Result<>()> {
                return [j]() -> Result<> {
                    const auto list = Media::frames(j.movie, j.outDir, j.everyMs, j.atMs, j.maxEdge);
                    if (!list) return std::unexpected(list.error());
                    emit(*list);
                    return {};
                };
            },
            [](const ShrinkJob& j) -> std::function<Result<>()> {
                return [j] { return emitResult(Media::shrink(j.movie, j.out, j.maxEdge, j.bitRate)); };
            },
            [](const ExportJob& j) -> std::function<Result<>()> {
                return [j] { return Exporter::run(j.plan); };
            },
            [](const ScreenProbeJob& j) -> std::function<Result<>()> {
                return [j]() -> Result<> {
                    ScreenProbe::run(j.watch);
                    return {};
                };
            },
            [job](const auto&) -> std::function<Result<>()> { return [job] { return notYetAvailable(job); }; },
        },
        job);
}

} // namespace

void runAsync(std::function<Result<>()> work, bool withFonts) {
    // The application object keeps references to argc and argv, so both must live as long as it
    // does. They can be locals because this function never returns.
    int argc = 1;
    char name[] = "pennet-helper";
    char* argv[] = {name, nullptr};
    // Painting text needs a GUI application; the offscreen platform needs no display.
    if (withFonts) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(withFonts ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    // qApp means a QGuiApplication in this file; jobs without fonts run under a core application.
    QCoreApplication* application = app.get();
    // The worker gets the application pointer by value and owns the work after the move.
    std::thread worker([application, work = std::move(work)] {
        Result<> result;
        try {
            result = work();
        } catch (const std::exception& e) {
            // An exception escaping a thread's function would terminate the process without a
            // message. `fail` ends the process, so the untouched result, which would count as
            // success, isn't looked at afterwards.
            fail(QString::fromUtf8(e.what()));
        }
        if (!result) fail(result.error().errorDescription);
        // The exit is queued to the main thread rather than called here. If the work finishes
        // before exec() has started, the event waits and still ends the loop, whereas a direct
        // call would find no loop to stop.
        QMetaObject::invokeMethod(application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    const int status = app->exec();
    // The worker must be finished before std::exit runs static destructors. std::exit doesn't
    // unwind this frame, so the application object itself isn't destroyed.
    worker.join();
    std::exit(status);
}

int runHelper(int argc, char** argv) {
    // Standard error carries the helper's own lines only: the libraries keep quiet.
    av_log_set_level(AV_LOG_QUIET);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QStringList arguments;
    // Element 0 of argv, the program, is left out, so the subcommand comes first in the list as
    // readJob expects.
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto job = readJob(arguments);
    // `fail` doesn't come back, so `*job` below holds a value.
    if (!job) fail(job.error());
    return std::visit(Overloaded{
                          [](const DevicesJob&) {
                              emit(Phone::cabled());
                              return 0;
                          },
                          [](const PermissionsJob&) {
                              emit(Permissions::statuses());
                              return 0;
                          },
                          [](const QRJob& j) {
                              emit(QJsonObject{{QStringLiteral("qr"), j.picture}});
                              return 0;
                          },
                          [](const MirrorJob& j) {
                              Mirror::run(j);
                              // This lambda has no return statement because runAsync never
                              // returns; the `int` only matches the other branches. The export is
                              // the one job that asks for an application able to paint text.
                              return 0;
                          },
                          [&](const auto&) -> int { runAsync(waitingWork(*job), std::holds_alternative<ExportJob>(*job)); },
                      },
                      *job);
}

} // namespace pennet
