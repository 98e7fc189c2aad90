// A main-thread ping for a running application, loaded with LD_PRELOAD: once the application object exists, a
// 1 ms timer on the main thread writes every gap over 16 ms to the file QUORLIN_PING_LOG names, one line each:
// "stall <start> <end> <ms> <cpu ms>", the times in CLOCK_REALTIME seconds, the last figure the main thread's own
// processor time within the gap (the rest of the gap it waited: for the X server, or for a processor on a busy
// machine). Only the program QUORLIN_PING_PROGRAM names (default "Quorlin") is pinged; the preload is taken out
// of the environment, so the processes it starts go without it.
// Each opening of the palette writes "open <ms>" too: from its window's show event to the first picture drawn into
// it (the opening motion's frame, or the content when no motion runs), as the palette opening bench counts it.
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct OpeningProbe : QObject {
    FILE* log = nullptr;
    QPointer<QWidget> panel;
    double shownAt = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show && w->objectName() == QLatin1String("PalettePanel")) {
            panel = w;
            shownAt = seconds(CLOCK_MONOTONIC);
        } else if (e->type() == QEvent::Paint && shownAt >= 0 && panel && w != panel && w->window() == panel) {
            // While the motion runs, the content paints only for its pictures.
            QWidget* overlay = nullptr;
            for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (qstrcmp(child->metaObject()->className(), "PaletteTransitionOverlay") == 0) overlay = child;
            if (w == overlay || !overlay || !overlay->isVisible()) {
                std::fprintf(log, "open %.2f\n", (seconds(CLOCK_MONOTONIC) - shownAt) * 1e3);
                std::fflush(log);
                shownAt = -1;
            }
        }
        return false;
    }
};

void startPing() {
    unsetenv("LD_PRELOAD");
    const QByteArray program = qEnvironmentVariableIsSet("QUORLIN_PING_PROGRAM") ? qgetenv("QUORLIN_PING_PROGRAM") : "Quorlin";
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit() != program) return;
    FILE* log = std::fopen(qgetenv("QUORLIN_PING_LOG").constData(), "a");
    if (!log) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    struct Last {
        double wall = seconds(CLOCK_REALTIME), cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    };
    auto last = std::make_shared<Last>();
    QObject::connect(timer, &QTimer::timeout, [log, last] {
        const Last now;
        if (now.wall - last->wall > 0.016) {
            std::fprintf(log, "stall %.4f %.4f %.1f %.1f\n", last->wall, now.wall, (now.wall - last->wall) * 1e3,
                         (now.cpu - last->cpu) * 1e3);
            std::fflush(log);
        }
        *last = now;
    });
    timer->start();
    auto* probe = new OpeningProbe;
    probe->setParent(QCoreApplication::instance());
    probe->log = log;
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startPing)
