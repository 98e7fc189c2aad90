// Timing of the AI text actions against another program on an X display with openbox.
#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/UI/ProcessingHUDWindow.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// One clock for the whole program, started at the top of main, so times noted in the provider, the
// event filter and the main loop can be subtracted from each other.
QElapsedTimer clockTimer;
double nowMs() { return clockTimer.nsecsElapsed() / 1e6; }

// Waits with the event loop running, unlike a sleep, so clipboard requests from other programs are
// still answered. The timer is bound to the loop object and goes away with it.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    const double end = nowMs() + timeoutMs;
    while (!done() && nowMs() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop, so a condition that comes true in the last round still
    // counts. The condition must therefore bear being called again after it has held.
    return done();
}

// Takes its own copy, as sorting would disturb the caller's order. For 100 samples the printed
// ones are at index 50 and index 95, for a single sample both are at index 0.
void report(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%s over %zu runs: median %.1f ms, p95 %.1f ms\n", what, v.size(), v[v.size() / 2], v[v.size() * 95 / 100]);
}

// Answers at once and notes when the input was resolved.
class TimedProvider : public AIChatProvider {
public:
    AIRequest complete(const QString&, const QString&, AIProgress, AICompletion done) override {
        resolvedAt = nowMs();
        // The answer comes from the event loop and not from inside this call, so the caller has
        // its request handle before done runs. answeredAt is taken right before done, so that turn
        // of the loop is not charged to the pasting.
        QTimer::singleShot(0, [this, done] {
            answeredAt = nowMs();
            done(answer);
        });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        // Chat requests are not measured here, so they end at once with an empty answer.
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "bench"; }
    QString answer;
    // Zero means that no input has arrived yet, which the main loop relies on.
    double resolvedAt = 0, answeredAt = 0;
};

// Time from a delta's progress report to the next repaint of the progress window.
class PaintWatch : public QObject {
public:
    // A filter sees the event before the window does, so the sample ends where the repaint begins,
    // not where it is finished. Returning false lets the window paint as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && pending) {
            samples.push_back(nowMs() - reportedAt);
            // One sample for each reported change, so repaints for other reasons are ignored.
            // Reports at 10 and 12 ms followed by a paint at 15 ms give one sample of 3 ms,
            // counted from the later report.
            pending = false;
        }
        return false;
    }
    bool pending = false;
    double reportedAt = 0;
    std::vector<double> samples;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    clockTimer.start();
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    wm.waitForStarted(5000);
    // A started process does not yet manage windows, so openbox gets a moment to take over the
    // display.
    spin(800);

    auto pasteboard = std::make_shared<QtPasteboard>();
    auto windows = std::make_shared<X11ActiveWindowInfo>();
    auto provider = std::make_shared<TimedProvider>();
    ProcessingHUD& hud = ProcessingHUD::shared();
    ProcessingHUDWindow hudWindow(hud.state());
    hud.setPresenter(&hudWindow);
    AIErrorPanel errorPanel;
    AITextProcessingModule::Services s;
    s.pasteboard = pasteboard;
    s.keyPoster = std::make_shared<X11KeyPoster>();
    s.windows = windows;
    // The HUD and the error panel are passed as plain addresses, so both are declared before the
    // module and outlive it.
    s.hud = &hud;
    s.errorPanel = &errorPanel;
    s.post = [](const QString&) {};
    AITextProcessingModule module(s);
    module.providers.provider = provider;
    CustomAIAction action;
    action.id = "ai.correct";
    action.displayName = "Correct Text";
    action.systemPrompt = "Fix it.";
    module.customActions = {action};

    const QString selected(1024, QLatin1Char('a'));
    std::vector<double> toInput, toText;
    QProcess target;
    QByteArray output;
    for (int run = 0; run < 100; ++run) {
        // True on the first run, and again if the target has ended in between, so one lost target
        // does not spoil the remaining runs.
        if (target.state() == QProcess::NotRunning) {
            target.start(QStringLiteral(AI_TARGET_APP), {selected});
            target.waitForStarted(5000);
            // The shortcut works on whatever window is active, so the target must be in front
            // before the first key is sent.
            spinUntil([&] {
                auto a = windows->activeWindow();
                return a && *a && (*a)->className.contains(QLatin1String("AITargetApp"), Qt::CaseInsensitive);
            }, 5000);
            spin(200);
            output.clear();
        }
        // Run 0 turns the a's into b's and run 1 turns them back, so the pasted text differs from
        // the text it replaces.
        provider->answer = QString(1024, run % 2 ? QLatin1Char('a') : QLatin1Char('b')); // a change the target reports
        // Cleared before the shortcut, as a time left from the previous run would end the wait
        // below at once.
        provider->resolvedAt = 0;
        // Each run puts a different text on the clipboard, so the module has a new user clipboard
        // to deal with every time.
        pasteboard->setPlainText(QStringLiteral("user clipboard %1").arg(run));
        const double start = nowMs();
        module.handleShortcut("ai.correct");
        // If no input arrives within three seconds the run gives no sample, and the loop moves on.
        if (!spinUntil([&] { return provider->resolvedAt > 0; }, 3000)) continue;
        toInput.push_back(provider->resolvedAt - start);
        // The search begins behind the output already collected, so a TEXT: line from an earlier
        // run cannot pass for this one. The closing line break shows that the line has arrived in
        // full.
        const int marker = int(output.size());
        const bool pasted = spinUntil([&] {
            output += target.readAllStandardOutput();
            return output.indexOf("TEXT:", marker) >= 0 && output.endsWith('\n');
        }, 3000);
        // Only pastes the target has confirmed are counted, so a timeout lowers the number of runs
        // and does not distort the times.
        if (pasted) toText.push_back(nowMs() - provider->answeredAt);
        spin(300); // the clipboard is given back, then the text is selected again for the next run
        (void)s.keyPoster->postExactKeyStroke(0, AITextProcessingModule::controlBits); // Ctrl+A
        spin(100);
    }
    target.kill();
    target.waitForFinished(2000);
    report("hot-key handler to resolved input (1 KiB selected in another program)", toInput);
    report("answer to text in the other program", toText);

    // Streamed deltas from a loopback peer to the progress window's repaint.
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            // Each answer is 20 deltas of 10 characters, 200 in all, sent over about 400 ms. The
            // 20 ms between them leave room for a repaint before the next delta arrives.
            for (int i = 0; i < 20; ++i) {
                const std::string event = "data: {\"choices\":[{\"delta\":{\"content\":\"0123456789\"}}]}\n\n";
                sink.write(event.data(), event.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const std::string done = "data: [DONE]\n\n";
            sink.write(done.data(), done.size());
            sink.done();
            return true;
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    OpenAICompatibleProvider streaming(
        AIProviderConfig{"bench", QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(port)), QString(), "m"});
    PaintWatch watch;
    // The watch sits on the progress window itself and is declared after it, so the filter is gone
    // before the window is.
    hudWindow.installEventFilter(&watch);
    for (int request = 0; request < 10; ++request) {
        hud.show("Streaming");
        // The number returned here is handed back with each received call, which ties the counted
        // characters to this announced answer.
        const int run = hud.expect(400);
        bool finished = false;
        streaming.complete(
            "s", "u",
            [&](qint64 characters) {
                // Noted before the HUD is told, so a repaint that follows directly from received
                // is already measured from the right moment.
                watch.reportedAt = nowMs();
                watch.pending = true;
                hud.received(characters, run);
            },
            [&](std::expected<QString, AIFailure>) { finished = true; });
        spinUntil([&] { return finished; }, 5000);
    }
    report("streamed delta read to progress repaint", watch.samples);
    // The server must stop before the join, because its thread stays in listen_after_bind until
    // then.
    server.stop();
    thread.join();
    // openbox goes last, after the measurements that need a window manager for focus and display.
    wm.terminate();
    wm.waitForFinished(2000);
    return 0;
}
