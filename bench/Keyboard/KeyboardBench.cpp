// Cost of reading a large kanata layout and of replacing one of its entries (the layout editor does both after
// every edit).
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <benchmark/benchmark.h>

namespace {

// About 2,000 lines: a 100-key defsrc, 18 layers, aliases and comments.
QString largeLayout() {
    QStringList keys;
    // Keys k0 to k99 go into defsrc as ten rows of ten. The layers below give one action per key
    // in the same order, so both loops must keep the count of 100.
    for (int i = 0; i < 100; ++i) keys.append(QStringLiteral("k%1").arg(i));
    QString text = QStringLiteral(";; a large layout\n(defcfg process-unmapped-keys yes)\n(defsrc\n");
    for (int row = 0; row < 10; ++row) text += QStringLiteral("  ") + keys.mid(row * 10, 10).join(QLatin1Char(' ')) + QLatin1Char('\n');
    text += QStringLiteral(")\n(defalias\n");
    for (int i = 0; i < 60; ++i) {
        text += QStringLiteral("  ;; alias %1\n").arg(i);
        text += QStringLiteral("  a%1 (tap-hold 200 200 k%1 (layer-toggle layer%2))\n").arg(i).arg(i % 18);
    }
    text += QStringLiteral(")\n");
    // Each layer adds 147 lines: 2 to open it, 34 key comments, 20 for the ten two-line actions,
    // 90 single-line entries and the closing parenthesis.
    for (int layer = 0; layer < 18; ++layer) {
        text += QStringLiteral(";; layer %1\n(deflayer layer%1\n").arg(layer);
        for (int key = 0; key < 100; ++key) {
            if (key % 3 == 0) text += QStringLiteral("  ;; key %1\n").arg(key);
            // Tested before the multiple of 7, so keys 0 and 70 become multi actions and not
            // aliases. The line break inside the action means that entries and lines do not match
            // one to one.
            if (key % 10 == 0) text += QStringLiteral("  (multi lctl\n    k%1)\n").arg(key);
            else if (key % 7 == 0) text += QStringLiteral("  @a%1\n").arg(key % 60);
            else text += QStringLiteral("  _\n");
        }
        text += QStringLiteral(")\n");
    }
    return text;
}

void BM_ParseLayout(benchmark::State& state) {
    const QString text = largeLayout();
    state.counters["lines"] = double(text.count(QLatin1Char('\n')));
    for (auto _ : state) {
        auto layout = KanataLayout::parse(text);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_ParseLayout)->Unit(benchmark::kMillisecond);

void BM_ReplaceAction(benchmark::State& state) {
    // Parsed once outside the loop, so only the replacement is timed, and every pass starts from
    // the same const layout.
    const auto layout = KanataLayout::parse(largeLayout());
    for (auto _ : state) {
        // Key 99 of layer17 is the last entry of the last layer.
        auto text = layout->replacingAction(QStringLiteral("layer17"), 99, QStringLiteral("(tap-hold 150 150 a lsft)"));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReplaceAction)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
