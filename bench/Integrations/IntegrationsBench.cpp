/*
 * Measures the CPU cost of the integrations' decoding, catalogue and parsing code with Google
 * Benchmark, without any network access. Inputs are built before each timed loop, so only the call
 * inside the loop counts. The GitHub cases share a fixture that fills a module through its cache
 * file, while the other cases call decoders, a builder or a parser directly. The program's main
 * creates the Qt application object first and then runs what the macros registered.
 */
#include "BenchFixtures.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/HomeAssistantCatalog.h"
#include "CommandPalette/Integrations/TimeTrackingParser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_DecodeRepos1000(benchmark::State& state) {
    const QByteArray page = benchRepos(1000);
    for (auto _ : state) benchmark::DoNotOptimize(GitHubAPIRepo::decodeList(page));
}
BENCHMARK(BM_DecodeRepos1000)->Unit(benchmark::kMillisecond);

// A module whose 1,000 repositories come from its cache file.
struct CachedModule {
    // Declared before the module, so it is destroyed after it: the folder with the cache file
    // exists for the module's whole life.
    QTemporaryDir folder;
    std::unique_ptr<GitHubModule> module;
    CachedModule() {
        GitHubModule::Dependencies d;
        d.now = [] { return QDateTime::currentDateTimeUtc(); };
        // No token, and a fetcher that never calls its completion, so nothing but the cache file
        // can supply repositories.
        d.tokenProvider = [] { return std::nullopt; };
        d.repoFetcher = [](const QString&, QObject*, std::function<void(GitHubModule::FetchResult)>) {};
        d.cacheFile = folder.filePath(QStringLiteral("github-repos.json"));
        QFile file(d.cacheFile);
        file.open(QIODevice::WriteOnly);
        file.write(benchRepos(1000));
        // Closing flushes the buffered bytes. The file has to be complete before activate() reads
        // it below.
        file.close();
        module = std::make_unique<GitHubModule>(d);
        module->apply(GitHubConfig{.projectDirectories = {}});
        module->activate(); // reads the cache; its refresh would run from an event loop, which never spins here
    }
};

void BM_RebuildCachedItems1000(benchmark::State& state) {
    CachedModule cached;
    for (auto _ : state) cached.module->rebuildCachedItems();
    // Reported next to the time, so a run shows how many repositories the measured rebuild worked
    // on. A 0 here would mean that the cache was not taken up.
    state.counters["items"] = cached.module->repoCount();
}
BENCHMARK(BM_RebuildCachedItems1000)->Unit(benchmark::kMicrosecond);

void BM_GitHubCommandPaletteItems(benchmark::State& state) {
    CachedModule cached;
    for (auto _ : state) benchmark::DoNotOptimize(cached.module->commandPaletteItems());
}
BENCHMARK(BM_GitHubCommandPaletteItems)->Unit(benchmark::kMicrosecond);

void BM_HomeAssistantCatalog5000(benchmark::State& state) {
    const QByteArray body = benchStates(5000);
    for (auto _ : state) {
        // Decoding is inside the loop, so the figure covers both the JSON decode and the catalogue
        // build.
        auto states = HAStateResponse::decodeList(body);
        benchmark::DoNotOptimize(HomeAssistantCatalogBuilder::build(*states, std::nullopt));
    }
}
BENCHMARK(BM_HomeAssistantCatalog5000)->Unit(benchmark::kMillisecond);

// One parse per keystroke while "1h30 at 12 project review notes" is typed, against 200 projects.
void BM_TimeTrackingParsePerKeystroke(benchmark::State& state) {
    QList<TimeTrackingProject> projects;
    for (int i = 0; i < 200; ++i)
        projects.append({QStringLiteral("p%1").arg(i), QStringLiteral("Project %1 Review-%2").arg(i).arg(i % 13), "active", std::nullopt});
    const QString line = QStringLiteral("1h30 at 12 project review notes");
    const TimeTrackingParser parser(QDateTime::currentDateTimeUtc());
    // The length runs from 1 to the full line and never reaches 0, so each parse sees at least one
    // character.
    qsizetype length = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parse(line.left(length), projects));
        // The line has 31 characters: 1 becomes 2, 30 becomes 31, and 31 % 31 + 1 starts again at
        // 1. The reported time is therefore a mean over all prefixes, short and long.
        length = length % line.size() + 1;
    }
}
BENCHMARK(BM_TimeTrackingParsePerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Needs its own main instead of BENCHMARK_MAIN(), because the application object must exist
    // before the benchmarks create Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
