// The Home Assistant entity picker over 2,000 entities: opening the page with its list drawn, and one keystroke
// of the search (filter and redraw).
//   QT_QPA_PLATFORM=offscreen build/bench/HAPicker/HAPickerBench
#include "Halden/Settings/Integrations/HomeAssistantEntityPicker.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

namespace {

// The five domains take turns, so 2,000 entities give 400 of each. The fields are filled by
// position: the flag from i % 37 is false for entities 0, 37, 74 and so on, the one from i % 11 is
// true for 0, 11, 22, and the number after them cycles through 1, 2, 3.
QList<HAEntityInfo> manyEntities(int count) {
    const char* domains[][2] = {{"light", "Lights"}, {"switch", "Switches"}, {"scene", "Scenes"}, {"fan", "Fans"}, {"cover", "Covers"}};
    QList<HAEntityInfo> out;
    for (int i = 0; i < count; ++i) {
        const auto& d = domains[i % 5];
        out.append({QStringLiteral("%1.room_%2_device").arg(d[0]).arg(i), QStringLiteral("Room %1 Device").arg(i), QString::fromLatin1(d[1]),
                    QStringLiteral("on"), i % 37 != 0, i % 11 == 0, 1 + i % 3, QStringLiteral("lightbulb")});
    }
    return out;
}

// Member order matters: config is built from dir.path(), so dir has to be declared first. It is
// also destroyed last, so the folder outlives the manager using it.
struct Setup {
    QTemporaryDir dir;
    ConfigManager config{dir.path()};
    QList<HAEntityInfo> entities = manyEntities(2000);
};

void OpenPicker(benchmark::State& state) {
    // Built once outside the loop, so making the folder, the configuration and the entities is not
    // timed.
    Setup s;
    for (auto _ : state) {
        HomeAssistantEntityPickerSheet picker(s.config, s.entities, {});
        // Has to be set before show() so that no window is mapped, while the sheet still goes
        // through its show and layout work.
        picker.setAttribute(Qt::WA_DontShowOnScreen);
        picker.resize(560, 620);
        picker.show();
        // repaint() paints before it returns; update() would only queue the paint, which could
        // then fall outside the timed part.
        picker.list()->viewport()->repaint();
        benchmark::DoNotOptimize(picker.model()->rowCount());
        // Closing and the events it leaves behind are not timed. The picker itself is destroyed at
        // the end of the loop body, after timing has resumed.
        state.PauseTiming();
        picker.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenPicker)->Unit(benchmark::kMillisecond);

void SearchKeystroke(benchmark::State& state) {
    Setup s;
    HomeAssistantEntityPickerSheet picker(s.config, s.entities, {});
    picker.setAttribute(Qt::WA_DontShowOnScreen);
    picker.resize(560, 620);
    picker.show();
    // Starts at 0, so the first step searches for "room 12", the second for "room 1", and so on in
    // turn.
    int i = 0;
    for (auto _ : state) {
        // Alternate so every keystroke changes the rows.
        picker.searchField()->setText(i++ % 2 ? QStringLiteral("room 1") : QStringLiteral("room 12"));
        picker.list()->viewport()->repaint();
        benchmark::DoNotOptimize(picker.model()->rowCount());
    }
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
