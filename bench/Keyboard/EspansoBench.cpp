// Cost of the Espanso file editors on large files: the Text Replacements section parses base.yml again after
// every save, and the runtime checks default.yml for its headless settings at every switch on and launch.
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/EspansoSettingsDocument.h"

#include <benchmark/benchmark.h>

namespace {

// 2,000 items in the forms people write: quoted and plain, whole-word flags, comments, a block scalar now and then.
QString largeMatches() {
    QString text = QStringLiteral("# my snippets\nmatches:\n");
    for (int i = 0; i < 2000; ++i) {
        if (i % 50 == 0) text += QStringLiteral("  # group %1\n").arg(i / 50);
        if (i % 97 == 0) {
            text += QStringLiteral("  - trigger: \":block%1\"\n    replace: |\n      line one\n      line two\n").arg(i);
        } else {
            text += QStringLiteral("  - trigger: \":t%1\"\n    replace: \"Replacement number %1 with \\\"quotes\\\" and caf\u00e9\"\n").arg(i);
            if (i % 3 == 0) text += QStringLiteral("    word: true\n");
        }
    }
    return text;
}

QString largeSettings() {
    QString text = QStringLiteral("show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    for (int i = 0; i < 497; ++i) text += QStringLiteral("custom_key_%1: value %1 # comment\n").arg(i);
    return text;
}

void BM_ParseAndUpsertMatches(benchmark::State& state) {
    const QString text = largeMatches();
    for (auto _ : state) {
        const auto document = EspansoMatchDocument::parse(text);
        auto updated = document->upserting({QStringLiteral(":t1000"), QStringLiteral("changed"), false}, QStringLiteral(":t1000"));
        benchmark::DoNotOptimize(updated);
    }
}
BENCHMARK(BM_ParseAndUpsertMatches)->Unit(benchmark::kMillisecond);

void BM_ParseMatches(benchmark::State& state) {
    const QString text = largeMatches();
    for (auto _ : state) benchmark::DoNotOptimize(EspansoMatchDocument::parse(text));
}
BENCHMARK(BM_ParseMatches)->Unit(benchmark::kMillisecond);

void BM_HeadlessCheckOfUnchangedSettings(benchmark::State& state) {
    const EspansoSettingsDocument document(largeSettings());
    for (auto _ : state) {
        const EspansoSettingsDocument headless = document.headless();
        benchmark::DoNotOptimize(headless.source() == document.source());
    }
}
BENCHMARK(BM_HeadlessCheckOfUnchangedSettings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
