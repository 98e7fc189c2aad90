// Start-up of the module coordinator with every module present (23 in-memory modules, 10 shortcuts each,
// hot keys in memory), and one configuration reload pass.
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeGlobalHotKeys.h"
#include "Support/FakeModule.h"
#include "Support/TestFolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// The returned factory holds the shared log by value, so it stays valid after this function
// returns and every module it makes gets the same list. The id must have a row in ModuleTable,
// because the result of row(id) is dereferenced unchecked. A module "x" gets the bindings "x.0" to
// "x.9" on key codes 0 to 9 with left Control; other modules get the same combinations under their
// own ids.
ModuleCoordinator::ModuleFactory everyModule(std::shared_ptr<QStringList> log) {
    return [log](const QString& id) -> std::shared_ptr<HaldenModule> {
        auto m = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
        for (int i = 0; i < 10; ++i)
            m->bindings.append({id + QStringLiteral(".") + QString::number(i), id, id, quint16(i), ModifierSet::leftControl,
                                ModifierMatchStrategy::exact});
        return m;
    };
}

// Replaces the calls that would reach the desktop: opening a URL does nothing but reports success,
// no scheme has a handler, and copied text and recorded events are dropped.
ModuleCoordinator::Environment quietEnvironment() {
    ModuleCoordinator::Environment env;
    env.openURL = [](const QUrl&) { return true; };
    env.hasSchemeHandler = [](const QString&) { return false; };
    env.copyText = [](const QString&) {};
    env.recordEvent = [](const QString&) {};
    return env;
}

void enableAll(HaldenConfig& c) {
    // Rows with an empty section have no integration switch to set and are skipped; the features
    // below are turned on through their own fields.
    for (const ModuleTable::Row& row : ModuleTable::rows())
        if (!row.section.isEmpty()) c.setIntegrationEnabled(row.section, true);
    c.windowManagement.enabled = c.clipboard.enabled = c.applicationLauncher.enabled = c.aiProcessing.enabled = true;
    c.transcription.enabled = c.typingSimulator.enabled = c.textCleanup.enabled = c.modes.enabled = true;
}

void BM_CoordinatorStart(benchmark::State& state) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig(enableAll);
    auto log = std::make_shared<QStringList>();
    // The platform registry is shared by the whole process, so each benchmark puts in its own
    // in-memory hot keys before building a coordinator and takes them out at the end.
    PlatformRegistry::shared().set<GlobalHotKeys>(std::make_shared<FakeGlobalHotKeys>());
    for (auto _ : state) {
        ModuleCoordinator coordinator(config, everyModule(log), quietEnvironment());
        coordinator.start();
        benchmark::DoNotOptimize(coordinator.shortcutRegistry().bindings().size());
        // Only construction and start() are timed, along with the coordinator's destruction at the
        // end of the body. The log is shared by all iterations, so it is emptied here to keep it
        // from growing.
        state.PauseTiming();
        coordinator.stop();
        log->clear();
        state.ResumeTiming();
    }
    PlatformRegistry::shared().reset<GlobalHotKeys>();
}
BENCHMARK(BM_CoordinatorStart)->Unit(benchmark::kMicrosecond);

void BM_ConfigReloadPass(benchmark::State& state) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig(enableAll);
    auto log = std::make_shared<QStringList>();
    auto hotKeys = std::make_shared<FakeGlobalHotKeys>();
    PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys);
    ModuleCoordinator coordinator(config, everyModule(log), quietEnvironment());
    // Started once before the loop, so each iteration measures a reload pass on a coordinator that
    // is already running.
    coordinator.start();
    for (auto _ : state) {
        coordinator.runConfigReloadPass();
        log->clear();
    }
    // kAvgIterations divides the total by the number of iterations: 500 recorded calls over 1,000
    // passes would show as 0.5. It is read before stop(), so nothing stop() does to the hot keys
    // counts.
    state.counters["hotKeyCallsPerPass"] = benchmark::Counter(double(hotKeys->calls.size()), benchmark::Counter::kAvgIterations);
    coordinator.stop();
    PlatformRegistry::shared().reset<GlobalHotKeys>();
}
BENCHMARK(BM_ConfigReloadPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // It replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
