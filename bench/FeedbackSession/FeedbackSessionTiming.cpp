// The feedback session at its limits: 30 screens with 100 marks each, every anchor with a 100-character selector;
// then 1,000 edits that each move one mark (one undo snapshot per edit), and the wire pages of the whole session.
// Prints the slowest and median edit, the resident growth over the edits, and the time of pages().
//   QT_QPA_PLATFORM=offscreen build/bench/FeedbackSession/FeedbackSessionTiming
#include "VododoziZer/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace VododoziZer;

namespace {

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

AnchorPoint anchor(int route, int mark, int end) {
    const QString selector = QStringLiteral("window > group > list \"Screen %1\" > cell[%2] > button#%3 ").arg(route).arg(mark).arg(end);
    return {selector.leftJustified(100, QLatin1Char('x'), true), 0.25, 0.75};
}

Screen screen(int route) { return {QStringLiteral("Route %1").arg(route), QStringLiteral("Window %1").arg(route), {1440, 900}, {}, 1}; }

// This thread's CPU time: a wall-clock spike without CPU time is the scheduler, not the edit.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FeedbackSession session([](const QString& text) { return QSizeF(7.0 * text.size(), 16); });
    for (int r = 0; r < 30; ++r) {
        session.freeze(screen(r));
        session.edit([&](QList<DrawnMark>& marks) {
            for (int m = 0; m < 100; ++m)
                marks.append({session.newId(), MarkColor::red, DrawnMark::Rect{QPointF(m, m), QPointF(m + 40, m + 30)},
                              {anchor(r, m, 0), anchor(r, m, 1)}});
        });
    }

    const qint64 before = residentKiB();
    QList<double> edits, cpu;
    edits.reserve(1000);
    cpu.reserve(1000);
    QElapsedTimer clock;
    for (int i = 0; i < 1000; ++i) {
        session.freeze(screen(i % 30));
        const int index = (i * 7) % 100;
        const double cpuStart = threadCpuMs();
        clock.start();
        session.edit([&](QList<DrawnMark>& marks) { marks[index] = marks[index].moved(QPointF(1, 0)); });
        edits.append(clock.nsecsElapsed() / 1e6);
        cpu.append(threadCpuMs() - cpuStart);
    }
    const qint64 after = residentKiB();

    clock.start();
    const QList<FeedbackPage> pages = session.pages({});
    const double pagesMs = clock.nsecsElapsed() / 1e6;

    std::sort(edits.begin(), edits.end());
    std::sort(cpu.begin(), cpu.end());
    const double growthMiB = (after - before) / 1024.0;
    const auto over = std::count_if(edits.begin(), edits.end(), [](double ms) { return ms > 0.5; });
    std::printf("edits: median %.3f ms, 99th percentile %.3f ms, slowest %.3f ms, %lld over 0.5 ms (limit 0.5 ms)\n",
                edits[500], edits[990], edits.last(), qlonglong(over));
    std::printf("edits, CPU time of this thread: slowest %.3f ms\n", cpu.last());
    std::printf("resident growth over 1,000 edits: %.1f MiB (limit 32 MiB)\n", growthMiB);
    std::printf("pages(): %lld pages, %.2f ms (limit 5 ms)\n", qlonglong(pages.size()), pagesMs);
    const bool within = edits[990] <= 0.5 && cpu.last() <= 0.5 && growthMiB <= 32 && pagesMs <= 5;
    std::printf("%s\n", within ? "within the limits" : "OVER A LIMIT");
    return within ? 0 : 1;
}
