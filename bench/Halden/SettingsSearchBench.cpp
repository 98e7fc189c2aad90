// One settings-search keystroke over a large configuration: index, grouping and the results pane.
//   QT_QPA_PLATFORM=offscreen build/bench/Halden/SettingsSearchBench
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/SettingsSearchResultsPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Starts from the defaults but clears each list before filling it, so the sizes are exact whatever
// the defaults hold: 200 actions, 100 sites, 50 applications and 50 folders.
HaldenConfig largeConfig() {
    HaldenConfig c = HaldenConfig::defaultConfig();
    c.aiProcessing.enabled = true;
    c.aiProcessing.customActions.clear();
    for (int i = 0; i < 200; ++i) {
        CustomAIAction a;
        a.id = QStringLiteral("action%1").arg(i);
        a.displayName = QStringLiteral("Rewrite text %1").arg(i);
        // All 200 actions share one shortcut; only the id and the display name tell them apart.
        a.keyCode = KeyCode::k;
        a.modifiers = ModifierSet::command;
        c.aiProcessing.customActions << a;
    }
    c.webSearch.sites.clear();
    for (int i = 0; i < 100; ++i) {
        WebSearchSite s;
        s.id = QStringLiteral("site%1").arg(i);
        s.trigger = QStringLiteral("s%1").arg(i);
        s.displayName = QStringLiteral("Site %1").arg(i);
        // arg() replaces only the %1 marker, so {query} stays in the template as literal text.
        s.urlTemplate = QStringLiteral("https://site%1.example/?q={query}").arg(i);
        s.iconName = QStringLiteral("globe");
        c.webSearch.sites << s;
    }
    c.applicationLauncher.bindings.clear();
    c.finder.folderShortcuts.clear();
    for (int i = 0; i < 50; ++i) {
        // Application entries carry an identifier and no path, while the folder entries below pass
        // an empty identifier and a path as the last argument.
        c.applicationLauncher.bindings << AppLauncherBinding::make(QStringLiteral("app%1").arg(i), KeyCode::a, std::nullopt,
                                                                   QStringLiteral("org.app%1").arg(i), QStringLiteral("App %1").arg(i));
        c.finder.folderShortcuts << AppLauncherBinding::make(QStringLiteral("dir%1").arg(i), KeyCode::d, std::nullopt, QString(),
                                                             QStringLiteral("Folder %1").arg(i), QStringLiteral("~/f%1").arg(i));
    }
    return c;
}

// The configuration is set before the pane is built, and the pane is reused for all iterations, so
// neither cost is timed. Being declared last, the pane is destroyed before the manager and the
// folder.
void SearchKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    config.setConfig(largeConfig());
    SettingsSearchResultsPane pane(config, {});
    // Starts at 0, so the first step searches for "t" and the second for "te", like typing a
    // second letter and deleting it again.
    int i = 0;
    for (auto _ : state) {
        // Alternate two queries so every step changes the results.
        pane.setSearch(i++ % 2 ? QStringLiteral("te") : QStringLiteral("t"), std::nullopt, {});
        benchmark::DoNotOptimize(pane.groupedResults().size());
    }
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

// Calls the index directly with the longer query, with no pane and no ConfigManager. Set against
// SearchKeystroke, it helps show whether a slowdown lies in the index or in the pane.
void SearchIndexOnly(benchmark::State& state) {
    const HaldenConfig config = largeConfig();
    // The configuration is built once before the loop; each iteration repeats the same search on
    // it.
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsSearchIndex::groupedResults(QStringLiteral("te"), std::nullopt, {}, config).size());
}
BENCHMARK(SearchIndexOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
