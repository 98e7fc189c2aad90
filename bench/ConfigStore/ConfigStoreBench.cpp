// Cost of changing a large configuration: the work on the main thread per assignment, and the delayed save that
// follows on the writer thread.
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// 200 AI actions, 100 web sites with logos and a typing profile with 2,000 digraphs.
HaldenConfig largeConfig() {
    HaldenConfig c;
    c.aiProcessing.didUpgradeTerminalCommandsOutput = true;
    c.aiProcessing.didUpgradeExplainInput = true;
    for (int i = 0; i < 200; ++i) {
        CustomAIAction action;
        action.id = QStringLiteral("action.%1").arg(i);
        action.displayName = QStringLiteral("Action %1").arg(i);
        action.actionDescription = QStringLiteral("Does the thing number %1 to the selected text.").arg(i);
        action.systemPrompt = QString(800, QLatin1Char('p'));
        action.keyCode = quint16(i % 50);
        action.modifiers = ModifierSet(243);
        c.aiProcessing.customActions.append(action);
    }
    QRandomGenerator random(7);
    for (int i = 0; i < 100; ++i) {
        QByteArray logo(4096, Qt::Uninitialized);
        for (char& byte : logo) byte = char(random.bounded(256));
        c.webSearch.sites.append(WebSearchSite{QStringLiteral("site.%1").arg(i), QStringLiteral("s%1").arg(i),
                                               QStringLiteral("Site %1").arg(i),
                                               QStringLiteral("https://site%1.example.com/search?q={query}").arg(i),
                                               QStringLiteral("globe"), std::nullopt, logo, std::nullopt, std::nullopt,
                                               std::nullopt});
    }
    TypingProfile profile;
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789.,;'-=[]");
    for (int i = 0; profile.digraphs.size() < 2000; ++i) {
        LogDurationStats stats;
        for (int k = 0; k < 5; ++k) stats.add(80 + random.bounded(200));
        profile.digraphs.insert(QString(letters[i % letters.size()]) + letters[(i / letters.size()) % letters.size()] +
                                    QString::number(i / (letters.size() * letters.size())),
                                stats);
    }
    c.typingSimulator.recordedProfile = profile;
    return c;
}

const HaldenConfig& fixture() {
    static const HaldenConfig config = largeConfig();
    return config;
}

// Main thread: one assignment of a whole changed configuration (copy, observers, notification, save scheduling).
void BM_AssignLargeConfiguration(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager manager(dir.path());
    HaldenConfig config = fixture();
    manager.setConfig(config);
    int round = 0;
    for (auto _ : state) {
        config.general.cheatSheetHoldDelay = ++round;
        manager.setConfig(config);
    }
    manager.save();
}
BENCHMARK(BM_AssignLargeConfiguration)->Unit(benchmark::kMicrosecond);

// Main thread: the same assignment made through an in-place change (read, change one field, write back).
void BM_UpdateOneFieldOfLargeConfiguration(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager manager(dir.path());
    manager.setConfig(fixture());
    int round = 0;
    for (auto _ : state) manager.updateConfig([&](HaldenConfig& c) { c.general.cheatSheetHoldDelay = ++round; });
    manager.save();
}
BENCHMARK(BM_UpdateOneFieldOfLargeConfiguration)->Unit(benchmark::kMicrosecond);

// Writer thread: what the delayed save does once the changes stop (encode, pretty-print, atomic write).
void BM_DelayedSaveEncodeAndWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const HaldenConfig config = fixture();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = Json::prettyPrinted(config.toJson());
        bytes = encoded.size();
        if (!Json::writeFileAtomically(dir.filePath(QStringLiteral("config.json")), encoded)) state.SkipWithError("write failed");
    }
    state.counters["fileBytes"] = double(bytes);
}
BENCHMARK(BM_DelayedSaveEncodeAndWrite)->Unit(benchmark::kMillisecond);

// Start-up: decoding the large file.
void BM_DecodeLargeConfiguration(benchmark::State& state) {
    const QByteArray encoded = Json::prettyPrinted(fixture().toJson());
    for (auto _ : state) benchmark::DoNotOptimize(Json::decode<HaldenConfig>(encoded));
}
BENCHMARK(BM_DecodeLargeConfiguration)->Unit(benchmark::kMillisecond);

// A slider moved at 60 changes a second for one second, then left alone: the longest main-thread stall per change
// while the writer thread is busy, and the time until the file holds the last value.
void BM_SixtyHertzBurstThenDebouncedSave(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager manager(dir.path());
    HaldenConfig config = fixture();
    manager.setConfig(config);
    manager.save();
    double worstAssignUs = 0, saveAfterLastMs = 0;
    int writes = 0;
    QObject::connect(&manager, &ConfigManager::fileSaved, [&](const QString&) { ++writes; });
    for (auto _ : state) {
        writes = 0;
        QElapsedTimer sinceLast;
        for (int i = 0; i < 60; ++i) {
            config.general.cheatSheetHoldDelay = i;
            QElapsedTimer assign;
            assign.start();
            manager.setConfig(config);
            worstAssignUs = std::max(worstAssignUs, assign.nsecsElapsed() / 1000.0);
            sinceLast.start();
            QEventLoop loop;
            QTimer::singleShot(16, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QEventLoop wait;
        QObject::connect(&manager, &ConfigManager::fileSaved, &wait, &QEventLoop::quit);
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
        saveAfterLastMs = sinceLast.nsecsElapsed() / 1e6;
    }
    state.counters["worstAssignUs"] = worstAssignUs;
    state.counters["fileWrittenAfterLastChangeMs"] = saveAfterLastMs;
    state.counters["writesPerBurst"] = writes;
}
BENCHMARK(BM_SixtyHertzBurstThenDebouncedSave)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
