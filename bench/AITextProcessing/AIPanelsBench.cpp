/*
 * Times the AI panels in a real QApplication, or saves pictures of them, depending on the
 * arguments. With --shots and a folder each panel is drawn in both looks; with --first-answer and
 * a wait in milliseconds one preview is timed in a fresh process; otherwise it measures how fast
 * the instruction panel takes the focus and how long a large Markdown text needs to report its
 * height. The waits turn the event loop by hand, so panels and web view go on working while the
 * clock runs.
 */
#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Monotonic, so a change of the system's time cannot bend the measured gaps.
double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// An AI action's first answer in this process: the panels hear that an answer is on its way when the request goes
// out (unless `cold`), the answer comes `waitMs` later and the preview shows it. Prints the time from the preview's
// call to the answer drawn, and the main thread's longest block (a 1 ms ping's worst gap) while waiting and after.
int firstAnswer(AIActionPanelWindows& panels, int waitMs, bool cold) {
    // A blocked main thread delays the ping, so the longest distance between two ticks shows the
    // block: ticks at 10, 11 and 48 ms give a worst gap of 37 ms.
    double last = monotonicMs(), worst = 0;
    QTimer ping;
    ping.setInterval(1);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const double now = monotonicMs();
        worst = std::max(worst, now - last);
        last = now;
    });
    ping.start();
    // Comes before the wait, so whatever preparing sets off can use the waiting time, and its cost
    // falls into the first of the two measured blocks.
    if (!cold) panels.prepareAnswer();
    QTest::qWait(waitMs);
    const double waitingBlock = worst;
    // The second phase starts from now and from zero, otherwise its first gap would include time
    // from the waiting phase.
    last = monotonicMs();
    worst = 0;
    QElapsedTimer t;
    t.start();
    panels.showPreviewPanel("Summarize", QStringLiteral("## Summary\n\nThe **meeting** moves to Tuesday:\n\n- agenda\n- notes\n"),
                            std::nullopt, false, true);
    auto* view = panels.previewPanel() ? panels.previewPanel()->findChild<AIOutputView*>() : nullptr;
    // Without a panel or a view there is nothing to time, so the program ends with code 1 and
    // prints no result line.
    if (!view) return 1;
    bool rendered = false;
    QObject::connect(view, &AIOutputView::rendered, [&] { rendered = true; });
    while (!rendered && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 1);
    // Stays at zero if the system gives no load. The printed first entry is the one-minute
    // average, a hint of how busy the machine was during the measurement.
    double load[3] = {};
    ::getloadavg(load, 3);
    // An answer not drawn within the 20 seconds is printed as -1.0 ms, and the exit code is then
    // 1.
    std::printf("first answer (%s, answer after %d ms): %.1f ms to drawn, web engine %s; longest main-thread block "
                "waiting %.1f ms, showing %.1f ms; load %.1f\n",
                cold ? "cold" : "prepared", waitMs, rendered ? t.nsecsElapsed() / 1e6 : -1.0,
                view->usesWebEngine() ? "yes" : "no", waitingBlock, worst, load[0]);
    return rendered ? 0 : 1;
}

void shots(AIActionPanelWindows& panels, const QString& dir) {
    for (const QString& look : {QStringLiteral("dark"), QStringLiteral("light")}) {
        // The look is set before the panels open, so they are built with it from the start.
        AppearanceService::shared().setAppearanceSetting(look);
        auto save = [&](AIInputPanelWindow* panel, const QString& name) {
            QTest::qWait(700); // animations settle
            // grab draws the widget itself into a picture, so other windows on the display do not
            // get into it. The name joins panel and look, as in preview-dark.png.
            panel->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, name, look));
        };
        panels.showInputPanel("General AI Call", QString::fromUtf8("Enter instructions\u2026"), false, [](auto) {});
        save(panels.inputPanel(), "instruction");
        // Closing after each picture leaves one panel open at a time.
        panels.closeAll();
        panels.showLargeContentWarning(12345, [] {}, [] {});
        save(panels.largeContentPanel(), "large-content");
        panels.closeAll();
        panels.showPreviewPanel("Terminal Commands", "find . -name '*.log' -mtime +7 -delete",
                                QString("Deletes **log files** older than a week below the current folder."), true, true);
        save(panels.previewPanel(), "preview");
        panels.closeAll();
        panels.showVersionPicker({"Thanks, I'd be glad to join on Tuesday.", "Tuesday works for me — see you then!",
                                  "I can't make Tuesday; could we do Thursday instead?"},
                                 true, std::nullopt, false);
        save(panels.versionPanel(), "versions");
        panels.closeAll();
        panels.showQuestionBar("Do you want to accept the invitation?", 0, 2, [](const QString&) {}, [] {});
        save(panels.questionPanel(), "question");
        panels.closeAll();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AIActionPanelWindows panels;
    const QStringList args = app.arguments();
    // The option counts only with a value after it. A bare --shots at the end falls through to the
    // checks below.
    if (const qsizetype i = args.indexOf("--shots"); i >= 0 && i + 1 < args.size()) {
        shots(panels, args[i + 1]);
        return 0;
    }
    // Handled before the timing runs, because those open panels and start the web engine, after
    // which no answer would be the first in the process. A wait that is not a number becomes 0.
    if (const qsizetype i = args.indexOf("--first-answer"); i >= 0 && i + 1 < args.size())
        return firstAnswer(panels, args[i + 1].toInt(), args.contains("--cold"));

    QList<double> shown;
    for (int run = 0; run < 40; ++run) {
        QElapsedTimer t;
        t.start();
        panels.showInputPanel("General AI Call", "Enter instructions", false, [](auto) {});
        AIInputPanelWindow* panel = panels.inputPanel();
        // Being visible is not enough: the window must be active and its input field must have the
        // focus, which is when a user could start typing.
        while (!(panel->isActiveWindow() && QApplication::focusWidget() == panel->findChild<QLineEdit*>("field"))) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // After two seconds the wait is given up, but the sample is still recorded, so a
            // missed focus shows as a value above 2000 ms instead of vanishing.
            if (t.elapsed() > 2000) break;
        }
        shown.append(t.nsecsElapsed() / 1e6);
        panels.closeAll();
        // Lets the closing finish outside the measured time, so it does not slow the next run.
        QTest::qWait(20);
    }
    // With 40 runs the sorted samples at index 20 and index 38 are printed.
    std::sort(shown.begin(), shown.end());
    std::printf("instruction panel shown with focus: p50 %.1f ms, p95 %.1f ms\n", shown[shown.size() / 2],
                shown[int(shown.size() * 0.95)]);

    QString markdown;
    // Whole sections are added until the text reaches 102400 characters, so it ends a little above
    // that and never inside a code block.
    while (markdown.size() < 100 * 1024)
        markdown += QStringLiteral("## Section\n\nSome **bold** text, a [link](https://example.org) and `code`.\n\n"
                                   "- one\n- two\n\n```\nlet x = 1\n```\n\n");
    // From the text to the height the view reports at the preview's width (the web page on a display, the text
    // layout offscreen); the first view also starts the web engine, so a second view is timed as well.
    for (const char* which : {"first view", "later view"}) {
        // Started before the view is built, so building it, loading the text and laying it out are
        // all in the figure.
        QElapsedTimer t;
        t.start();
        AIOutputView view(markdown, 640, 13, false, false);
        bool reported = false;
        // Connected before show, so a height reported while the view is being shown is not missed.
        QObject::connect(&view, &AIOutputView::heightChanged, [&](int) { reported = true; });
        view.resize(560, 100);
        view.show();
        while (!reported && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("100 KB Markdown, %s, until its height is reported: %.1f ms (height %d, content %d)\n", which,
                    t.nsecsElapsed() / 1e6, view.height(), view.contentHeight());
    }
    return 0;
}
