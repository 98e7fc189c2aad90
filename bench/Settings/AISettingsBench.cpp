// The AI settings panes' costly moments: opening the model picker over 500 models (sections and the lazily drawn
// list), one filtering keystroke in it, and building the AI Setup tab with 20 configured providers.
//   QT_QPA_PLATFORM=offscreen build/bench/Settings/AISettingsBench
#include "Halden/Settings/AI/AISetupView.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

namespace {

// 500 model identifiers of 25 vendors, as a routing service lists them.
QList<ModelGroup> largeGroups() {
    QStringList models;
    for (int i = 0; i < 500; ++i) models.append(QStringLiteral("vendor%1/model-%2-instruct").arg(i % 25).arg(i));
    return {ModelGroup{QStringLiteral("or"), QStringLiteral("OpenRouter"), AIProviderKind::openRouter, models},
            ModelGroup{QStringLiteral("gq"), QStringLiteral("Groq"), AIProviderKind::groq, {QStringLiteral("llama-3.3-70b")}}};
}

void OpenModelPicker(benchmark::State& state) {
    const auto groups = largeGroups();
    for (auto _ : state) {
        ModelPickerPopup popup(groups, ModelSelection{QStringLiteral("or"), QStringLiteral("vendor3/model-3-instruct")}, {});
        popup.setAttribute(Qt::WA_DontShowOnScreen);
        popup.show();
        popup.listView()->viewport()->repaint(); // the visible rows are drawn
        benchmark::DoNotOptimize(popup.rows().size());
        state.PauseTiming();
        popup.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenModelPicker)->Unit(benchmark::kMillisecond);

void FilterKeystroke(benchmark::State& state) {
    ModelPickerPopup popup(largeGroups(), std::nullopt, {});
    popup.setAttribute(Qt::WA_DontShowOnScreen);
    popup.show();
    int i = 0;
    for (auto _ : state) {
        // Alternate so every keystroke changes the results.
        popup.setQuery(i++ % 2 ? QStringLiteral("model-1") : QStringLiteral("model-12"));
        popup.listView()->viewport()->repaint();
        benchmark::DoNotOptimize(popup.rows().size());
    }
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);

void BuildSetupTab(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    config.updateConfig([](HaldenConfig& c) {
        const QList<AIProviderKind> kinds = AIProviderKind::allCases();
        for (int i = 0; i < 20; ++i) {
            const AIProviderKind kind = kinds[i % (kinds.size() - 1) + 1];
            c.aiProcessing.providers.append({QStringLiteral("P%1").arg(i), kind.name() + QString::number(i), kind.endpointURL(),
                                             {QStringLiteral("m%1").arg(i)}, QStringLiteral("m%1").arg(i), i % 5 != 0});
        }
    });
    KeychainManager keychain(nullptr);
    ChatGPTSession session(&keychain);
    ChatGPTAccount account(session, config);
    OpenRouterSignIn openRouter(config, keychain);
    for (auto _ : state) {
        AISetupView view(config, keychain, account, openRouter);
        view.resize(760, 900);
        view.ensurePolished();
        benchmark::DoNotOptimize(view.tiles().size());
    }
}
BENCHMARK(BuildSetupTab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
