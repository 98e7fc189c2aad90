// Timing of the clean-up engine over large mixed texts; prints the median of several runs per size.
#include "WritingTools/TextCleanupEngine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <vector>

namespace {

// Prose with every kind of defect the rules handle, at least `bytes` long in UTF-8.
QString mixedText(qsizetype bytes) {
    const QString paragraph = QString::fromUtf16(
        u"\u201CIt\u2019s here,\u201D she said \u2014 quietly\u2026 The price:\u00A0120\u00A0\u20AC.\r\n"
        u"Zero\u200Bwidth\u200Djoiners and\u2009thin spaces \u2013 caf\u00E9 cr\u00E8me, na\u0131ve.  \t\r\n"
        u"Plain words follow here, many of them, as in any ordinary document that someone pasted in.\r\n");
    QString text;
    const qsizetype paragraphBytes = paragraph.toUtf8().size();
    text.reserve(bytes + paragraph.size());
    for (qsizetype size = 0; size < bytes; size += paragraphBytes) text += paragraph;
    return text;
}

double medianMs(const QString& text, int runs) {
    const TextCleanupConfig rules;
    std::vector<double> times;
    qint64 changed = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const TextCleanupResult result = TextCleanupEngine::clean(text, rules);
        times.push_back(clock.nsecsElapsed() / 1e6);
        changed = result.charactersChanged;
    }
    std::sort(times.begin(), times.end());
    std::printf("  %lld changes\n", static_cast<long long>(changed));
    return times[times.size() / 2];
}

void run(const QString& one, const QString& ten) {
    const double oneMs = medianMs(one, 15);
    std::printf("clean 1 MiB: median %.1f ms (limit 30 ms)\n", oneMs);
    const double tenMs = medianMs(ten, 5);
    std::printf("clean 10 MiB: median %.1f ms, %.2f x the 1 MiB time (limit 10 x)\n", tenMs, tenMs / oneMs);
}

} // namespace

int main() {
    const QString one = mixedText(1024 * 1024);
    const QString ten = mixedText(10 * 1024 * 1024);
    std::printf("the allocator's defaults (buffers of 10 MiB texts come fresh from the kernel on every run):\n");
    run(one, ten);
    // The same with large buffers kept in the heap, so both sizes write into memory that is already mapped.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    std::printf("large buffers kept in the heap:\n");
    run(one, ten);
    return 0;
}
