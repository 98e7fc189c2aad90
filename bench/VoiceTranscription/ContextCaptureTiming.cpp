// Timing of the dictation context under its own display (scripts/with-xvfb), openbox and accessibility bus:
// - recognising a 1440x900 window of 45 text lines with our recogniser against `tesseract grab.png -` on the same
//   PNG, side by side, median of 5 each (both single-threaded), and captureFocusedWindowText within 3.1 s;
// - a capture with window info, selection and clipboard (no screen text) against a focused field over AT-SPI:
//   median and p95 of 100 captures.
#include "VoiceTranscription/ContextCaptureService.h"
#include "VoiceTranscription/ScreenOCRService.h"

#include "OpenboxDesk.h"

#include "Platform/Linux/AtspiFocusedElement.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Linux/LoadedTextRecognizer.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11WindowCapture.h"

#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// The window that is measured, living in a process of its own. It counts as started only once it
// has printed its window id and the desk has brought that window to the front; the process ends
// with this object, so a Peer must outlive every capture of its window.
struct Peer {
    QProcess process;
    quint64 window = 0;
    bool start(OpenboxDesk& desk, const QString& bus, const QStringList& arguments, bool accessible) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        // Makes Qt serve its AT-SPI tree without waiting for an assistive tool to ask for it. Only
        // the focused-field timing needs this; the recognition run leaves it off.
        if (accessible) env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORLIN_CONTEXT_PEER), arguments);
        // The first line the peer prints is its window id in hex. Waiting for a complete line
        // keeps a half-written id from being parsed; text that is no number becomes 0 and fails
        // the start.
        if (!waitUntil([&] { return process.canReadLine(); }, 10000)) return false;
        window = process.readLine().trimmed().toULongLong(nullptr, 16);
        return window && desk.activate(xcb_window_t(window));
    }
    ~Peer() {
        process.kill();
        process.waitForFinished();
    }
};

QString fortyFiveLines() {
    QStringList lines;
    const QStringList words{"invoice", "quarterly", "meeting", "budget", "report", "schedule", "review", "project",
                            "delivery", "customer", "support", "release", "planning", "summary", "design"};
    for (int i = 0; i < 45; ++i) {
        QStringList line;
        for (int w = 0; w < 7; ++w) line.append(words[(i * 7 + w * 3) % words.size()]);
        lines.append(QStringLiteral("%1 %2").arg(i + 1).arg(line.join(' ')));
    }
    return lines.join('|');
}

bool recognitionTiming(OpenboxDesk& desk, const QString& bus) {
    Peer peer;
    if (!peer.start(desk, bus, {"--lines", fortyFiveLines(), "--size", "1440x900", "--font-px", "14"}, false)) return false;
    // The condition never holds, so this is a plain half-second wait: an activated window may not
    // have painted its text yet, and the grab below is taken only once.
    waitUntil([] { return false; }, 500);
    X11WindowCapture capture;
    const auto grab = capture.capture(peer.window);
    if (!grab) return false;
    QTemporaryDir folder;
    const QString png = folder.filePath("grab.png");
    // Saved before any clock starts, so encoding the PNG is charged to neither side. The temporary
    // folder lives until the function returns, which keeps the file there for all five CLI runs.
    grab->save(png);
    LoadedTextRecognizer recognizer;
    if (!recognizer.isAvailable()) return false;
    QList<double> ours, cli;
    qsizetype lines = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const auto pieces = recognizer.recognize(*grab);
        ours.append(double(clock.nsecsElapsed()) / 1e6);
        // A failed recognition shows up as 0 lines in the printed result instead of ending the
        // run; the count is that of the last run.
        lines = pieces ? pieces->size() : 0;
        QProcess tesseract;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OMP_THREAD_LIMIT", "1");
        tesseract.setProcessEnvironment(env);
        // The CLI's time covers starting the process and decoding the PNG as well as the
        // recognition, while ours covers recognize() alone, on one recognizer kept for all five
        // runs.
        clock.restart();
        tesseract.start("tesseract", {png, "-"});
        tesseract.waitForFinished(60000);
        cli.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("recognition of a %dx%d grab (%lld lines read): ours median %.0f ms, tesseract CLI median %.0f ms, "
                "ratio %.2f (limit 1.2)\n", grab->width(), grab->height(), qlonglong(lines), percentile(ours, 0.5),
                percentile(cli, 0.5), percentile(ours, 0.5) / percentile(cli, 0.5));

    ScreenOCRService::Services services;
    const qint64 pid = peer.process.processId();
    // A fixed answer in place of asking the desktop for the focused window. The pid is captured by
    // value because the function is stored in the services and called later.
    services.focusedWindow = [pid] { return WindowIdentifier{qint32(pid), QStringLiteral("Context Peer")}; };
    services.capture = std::make_shared<X11WindowCapture>();
    services.recognizer = std::make_shared<LoadedTextRecognizer>();
    ScreenOCRService ocr(services);
    QList<double> within;
    for (int run = 0; run < 5; ++run) {
        // The outer optional says that the callback has run, the inner one whether it brought
        // text. A capture that finds nothing therefore still ends the wait instead of using up its
        // 10 seconds.
        std::optional<std::optional<QString>> text;
        QElapsedTimer clock;
        clock.start();
        ocr.captureFocusedWindowText([&](std::optional<QString> t) { text = t; });
        waitUntil([&] { return text.has_value(); }, 10000);
        within.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("captureFocusedWindowText: slowest of 5 %.0f ms (limit 3,100 ms), first %.0f ms\n",
                *std::max_element(within.begin(), within.end()), within.first());
    return true;
}

bool captureTiming(OpenboxDesk& desk, const QString& bus) {
    Peer peer;
    if (!peer.start(desk, bus, {"--field", "Lunch at noon with Ann", "--select", "9", "4"}, true)) return false;
    const qint64 pid = peer.process.processId();
    ContextCaptureService::Services services;
    services.windows = std::make_shared<X11ActiveWindowInfo>();
    services.focusedElement = std::make_shared<AtspiFocusedElement>();
    services.pasteboard = std::make_shared<QtPasteboard>();
    services.focusedWindow = [pid] { return WindowIdentifier{qint32(pid), QStringLiteral("Context Peer")}; };
    ContextCaptureService service(services);
    // One complete capture, waited for. If no answer comes within 10 seconds it returns an empty
    // snapshot, which the warm-up below reads as "no field text yet".
    const auto once = [&] {
        std::optional<RecordingContextSnapshot> snapshot;
        service.capture({true, true, true, false}, [&](RecordingContextSnapshot s) { snapshot = s; });
        waitUntil([&] { return snapshot.has_value(); }, 10000);
        return snapshot.value_or(RecordingContextSnapshot{});
    };
    // Right after the start the peer's field may not be reachable over the accessibility bus.
    // Captures are repeated until one brings the field's text, so the 100 timed ones include that
    // lookup rather than a quick miss.
    if (!waitUntil([&] { return once().focusedElementText.has_value(); }, 15000)) return false;
    QList<double> times;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer clock;
        clock.start();
        once();
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("capture with window info, selection and clipboard: median %.1f ms, p95 %.1f ms (limit 100 ms)\n",
                percentile(times, 0.5), percentile(times, 0.95));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.*=false"));
    PrivateSessionBus bus;
    const QString address = bus.start();
    // Has to come before the launcher starts, since a child process takes its environment at its
    // start; the accessibility launcher then uses the private bus, the same one the peers are
    // given.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QProcess launcher;
    launcher.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
    OpenboxDesk desk;
    if (address.isEmpty() || !launcher.waitForStarted() || !desk.startWindowManager() ||
        !desk.setMonitors({QStringLiteral("1920x1080+0+0")})) {
        std::fprintf(stderr, "ContextCaptureTiming: no desk (run under scripts/with-xvfb)\n");
        return 1;
    }
    // The second timing runs only if the first went through. The exit code tells whether both
    // could be measured; the limits are only printed beside the figures, and exceeding one does
    // not fail the run.
    const bool ok = recognitionTiming(desk, address) && captureTiming(desk, address);
    launcher.kill();
    launcher.waitForFinished();
    return ok ? 0 : 1;
}
