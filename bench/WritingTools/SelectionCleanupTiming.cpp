// Timing of a selection clean-up in another program on an X display with openbox: from the call to the
// clipboard history's resume, and what that adds to the copy's own arrival and the 0.4 s wait before the restore.
#include "WritingTools/TextCleanupModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Terminals.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer clockTimer;
double nowMs() { return clockTimer.nsecsElapsed() / 1e6; }

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    const double end = nowMs() + timeoutMs;
    while (!done() && nowMs() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%s over %zu runs: median %.1f ms, p95 %.1f ms\n", what, v.size(), v[v.size() / 2], v[v.size() * 95 / 100]);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    clockTimer.start();
    QProcess wm, peer;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    spinUntil([] { return false; }, 500);
    peer.start(QStringLiteral(CLIPBOARD_PEER), {});
    QByteArray output;
    if (!spinUntil([&] { return (output += peer.readAllStandardOutput()).contains("READY"); }, 5000)) {
        std::printf("the clipboard peer did not start\n");
        return 1;
    }
    auto pasteboard = std::make_shared<QtPasteboard>();
    auto windows = std::make_shared<X11ActiveWindowInfo>();
    spinUntil([&] {
        auto active = windows->activeWindow();
        return active && *active && (*active)->className.contains(QLatin1String("clipboard-peer"), Qt::CaseInsensitive);
    }, 5000);

    double copiedAt = 0, resumedAt = 0;
    qint64 countBefore = 0;
    TextCleanupModule::Services s;
    s.pasteboard = pasteboard;
    s.keyPoster = std::make_shared<X11KeyPoster>();
    s.windows = windows;
    s.isTerminal = Terminals::isTerminal;
    s.rules = [] { return TextCleanupConfig(); };
    s.hud = &HaldenHUD::shared();
    s.post = [&](const QString& name) {
        if (name == Notifications::clipboardMonitorResume) resumedAt = nowMs();
    };
    TextCleanupModule module(s);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && copiedAt == 0 && pasteboard->changeCount() != countBefore) copiedAt = nowMs();
    });

    const QString decorated = QString::fromUtf16(u"\u201CHi\u201D \u2014 it\u2019s\u2026 a\u00A0line");
    std::vector<double> totals, copies, added;
    for (int run = 0; run < 20; ++run) {
        peer.write("select " + decorated.toUtf8().toBase64() + '\n');
        spinUntil([] { return false; }, 150);
        countBefore = pasteboard->changeCount();
        copiedAt = resumedAt = 0;
        const double start = nowMs();
        module.cleanSelection();
        if (!spinUntil([&] { return resumedAt > 0; }, 5000)) {
            std::printf("run %d did not finish\n", run);
            continue;
        }
        const double copy = copiedAt > 0 ? copiedAt - start : 500;
        totals.push_back(resumedAt - start);
        copies.push_back(copy);
        added.push_back(resumedAt - start - copy - s.restoreDelayMs);
    }
    report("shortcut to resume", totals);
    report("copy arrival", copies);
    report("added to the copy and the 400 ms wait (limit 50 ms)", added);
    peer.kill();
    wm.kill();
    peer.waitForFinished(2000);
    wm.waitForFinished(2000);
    return 0;
}
