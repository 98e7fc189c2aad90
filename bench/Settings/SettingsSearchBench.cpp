// One settings-search keystroke over a large configuration: index, grouping and the results pane, laid out and
// painted.
//   QT_QPA_PLATFORM=offscreen build/bench/Settings/SettingsSearchBench
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/SettingsSearchResultsPane.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

HaldenConfig largeConfig() {
    HaldenConfig c = HaldenConfig::defaultConfig();
    c.aiProcessing.enabled = true;
    c.aiProcessing.customActions.clear();
    for (int i = 0; i < 200; ++i) {
        CustomAIAction a;
        a.id = QStringLiteral("action%1").arg(i);
        a.displayName = QStringLiteral("Rewrite text %1").arg(i);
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
        s.urlTemplate = QStringLiteral("https://site%1.example/?q={query}").arg(i);
        s.iconName = QStringLiteral("globe");
        c.webSearch.sites << s;
    }
    c.applicationLauncher.bindings.clear();
    c.finder.folderShortcuts.clear();
    for (int i = 0; i < 50; ++i) {
        c.applicationLauncher.bindings << AppLauncherBinding::make(QStringLiteral("app%1").arg(i), KeyCode::a, std::nullopt,
                                                                   QStringLiteral("org.app%1").arg(i), QStringLiteral("App %1").arg(i));
        c.finder.folderShortcuts << AppLauncherBinding::make(QStringLiteral("dir%1").arg(i), KeyCode::d, std::nullopt, QString(),
                                                             QStringLiteral("Folder %1").arg(i), QStringLiteral("~/f%1").arg(i));
    }
    return c;
}

void SearchKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    config.setConfig(largeConfig());
    SettingsSearchResultsPane pane(config, {});
    pane.resize(660, 580);
    pane.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Alternate two queries so every step changes the results; lay out and paint what is on screen.
        pane.setSearch(i++ % 2 ? QStringLiteral("te") : QStringLiteral("t"), std::nullopt, {});
        QCoreApplication::sendPostedEvents();
        const QPixmap frame = pane.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        benchmark::DoNotOptimize(pane.groupedResults().size());
    }
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

void SearchIndexOnly(benchmark::State& state) {
    const HaldenConfig config = largeConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsSearchIndex::groupedResults(QStringLiteral("te"), std::nullopt, {}, config).size());
}
BENCHMARK(SearchIndexOnly)->Unit(benchmark::kMillisecond);

// One keystroke in the shortcut explorer's search field: filter, show and hide rows, lay out and, with `paint`,
// paint.
void explorerFilter(benchmark::State& state, bool paint) {
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    config.setConfig(largeConfig());
    ShortcutExplorerView view(config);
    view.resize(660, 580);
    view.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        view.setSearchText(i++ % 2 ? QStringLiteral("pa") : QStringLiteral("p"));
        QCoreApplication::sendPostedEvents();
        if (!paint) continue;
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void ExplorerFilterStep(benchmark::State& state) { explorerFilter(state, true); }
BENCHMARK(ExplorerFilterStep)->Unit(benchmark::kMillisecond);

void ExplorerFilterNoPaint(benchmark::State& state) { explorerFilter(state, false); }
BENCHMARK(ExplorerFilterNoPaint)->Unit(benchmark::kMillisecond);

// The same step without widgets: the explorer's filters, folding and counts.
void ExplorerModelFilter(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    config.setConfig(largeConfig());
    ShortcutExplorerModel model(config);
    model.reloadEntries();
    int i = 0;
    for (auto _ : state) {
        model.searchText = i++ % 2 ? QStringLiteral("pa") : QStringLiteral("p");
        int rows = 0;
        for (ShortcutCategory c : model.visibleCategories())
            rows += int(model.filteredSingles(c).size() + model.filteredGroups(c).size());
        for (ShortcutCategory c : ShortcutExplorerModel::chipCategories()) rows += model.count(c);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(ExplorerModelFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
