#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

void shots(AIActionPanelWindows& panels, const QString& dir) {
    for (const QString& look : {QStringLiteral("dark"), QStringLiteral("light")}) {
        AppearanceService::shared().setAppearanceSetting(look);
        auto save = [&](AIInputPanelWindow* panel, const QString& name) {
            QTest::qWait(700); // animations settle
            panel->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, name, look));
        };
        panels.showInputPanel("General AI Call", QString::fromUtf8("Enter instructions\u2026"), false, [](auto) {});
        save(panels.inputPanel(), "instruction");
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
    if (const qsizetype i = args.indexOf("--shots"); i >= 0 && i + 1 < args.size()) {
        shots(panels, args[i + 1]);
        return 0;
    }

    QList<double> shown;
    for (int run = 0; run < 40; ++run) {
        QElapsedTimer t;
        t.start();
        panels.showInputPanel("General AI Call", "Enter instructions", false, [](auto) {});
        AIInputPanelWindow* panel = panels.inputPanel();
        while (!(panel->isActiveWindow() && QApplication::focusWidget() == panel->findChild<QLineEdit*>("field"))) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (t.elapsed() > 2000) break;
        }
        shown.append(t.nsecsElapsed() / 1e6);
        panels.closeAll();
        QTest::qWait(20);
    }
    std::sort(shown.begin(), shown.end());
    std::printf("instruction panel shown with focus: p50 %.1f ms, p95 %.1f ms\n", shown[shown.size() / 2],
                shown[int(shown.size() * 0.95)]);

    QString markdown;
    while (markdown.size() < 100 * 1024)
        markdown += QStringLiteral("## Section\n\nSome **bold** text, a [link](https://example.org) and `code`.\n\n"
                                   "- one\n- two\n\n```\nlet x = 1\n```\n\n");
    // From the text to the height the view reports at the preview's width (the web page on a display, the text
    // layout offscreen); the first view also starts the web engine, so a second view is timed as well.
    for (const char* which : {"first view", "later view"}) {
        QElapsedTimer t;
        t.start();
        AIOutputView view(markdown, 640, 13, false, false);
        bool reported = false;
        QObject::connect(&view, &AIOutputView::heightChanged, [&](int) { reported = true; });
        view.resize(560, 100);
        view.show();
        while (!reported && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("100 KB Markdown, %s, until its height is reported: %.1f ms (height %d, content %d)\n", which,
                    t.nsecsElapsed() / 1e6, view.height(), view.contentHeight());
    }
    return 0;
}
