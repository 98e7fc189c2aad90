// The AI answer view from text to its reported height: the first view (which starts the web engine), later new
// views (0.6 s apart, as answers come), and new content in a shown view; median and p95 in milliseconds.
// Run under a virtual display: scripts/with-xvfb build/bench/CommandPalette/AIOutputTiming
#include "CommandPalette/Views/AIOutputView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString answer = QStringLiteral(
    "## Result\n\nThe integral $\\int_0^1 x^2\\,dx = \\frac{1}{3}$, and\n\n$$\\sum_{k=1}^n k = \\frac{n(n+1)}{2}$$\n\n"
    "| n | n² |\n|---|---|\n| 2 | 4 |\n| 3 | 9 |\n\n```sh\necho done\n```\n\n- one\n- two\n");

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Shows a new view in `window` and returns the milliseconds to its first height report (-1: none in 20 s).
double newView(QWidget& window, const QString& text) {
    QElapsedTimer t;
    t.start();
    auto* view = new AIOutputView(text + QString::number(t.nsecsElapsed()), 360, 15, false, false, &window);
    bool rendered = false;
    QObject::connect(view, &AIOutputView::rendered, view, [&] { rendered = true; });
    view->setGeometry(0, 0, 600, view->height());
    view->show();
    const bool ok = spinUntil([&] { return rendered; }, 20000);
    const double ms = t.nsecsElapsed() / 1e6;
    delete view;
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    spinUntil([] { return false; }, 200);

    const double first = newView(window, answer);
    std::vector<double> later;
    for (int i = 0; i < 20; ++i) {
        spinUntil([] { return false; }, 600); // answers come seconds apart: the spare page has loaded meanwhile
        later.push_back(newView(window, answer));
    }

    auto* shown = new AIOutputView(answer, 360, 15, false, false, &window);
    int reports = 0;
    QObject::connect(shown, &AIOutputView::rendered, shown, [&] { ++reports; });
    shown->setGeometry(0, 0, 600, shown->height());
    shown->show();
    spinUntil([&] { return reports > 0; }, 20000);
    std::vector<double> updates;
    for (int i = 0; i < 50; ++i) {
        const int before = reports;
        QElapsedTimer t;
        t.start();
        shown->setContent(answer + QStringLiteral("\n\nUpdate %1 with $x_%1$").arg(i));
        if (!spinUntil([&] { return reports > before; }, 5000)) break;
        updates.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("first view (engine start) to height: %.1f ms\n", first);
    if (!later.empty())
        std::printf("later new views to height: median %.1f ms, p95 %.1f ms (n=%zu)\n", percentile(later, 0.5), percentile(later, 0.95), later.size());
    if (!updates.empty())
        std::printf("new content in a shown view to height: median %.1f ms, p95 %.1f ms (n=%zu)\n", percentile(updates, 0.5),
                    percentile(updates, 0.95), updates.size());
    return first < 0 ? 1 : 0;
}
