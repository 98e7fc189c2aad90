// Paints a settings pane of 50 rows (ten each of toggles, text fields, sliders, pickers and steppers, in five
// cards) into an off-screen image: the whole content at once, and the part a 900 x 700 window shows.
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a fresh pane for each benchmark run. The caller owns the pane, while cards and rows are
// handed over as raw pointers through addContent() and addRow().
std::unique_ptr<QNSettingsPane> makePane() {
    auto pane = std::make_unique<QNSettingsPane>("Benchmark", TaskIntegrationConfig::help());
    for (int c = 0; c < 5; ++c) {
        auto* card = new QNSettingsCard(QString("Card %1").arg(c + 1));
        for (int r = 0; r < 10; ++r) {
            // Dividers go between rows only, so a card of ten rows has nine.
            if (r > 0) card->addDivider();
            // Numbers run on across the cards: card index 2 and row index 3 give "Setting 24".
            const QString title = QString("Setting %1").arg(c * 10 + r + 1);
            // Ten rows over five kinds put each kind into a card twice, at r and r + 5. As 5 is
            // odd, the two toggles differ in r % 2: one is off, the other on.
            switch (r % 5) {
            case 0:
                card->addRow(new QNSettingsToggle("bell", std::nullopt, title, QString("A subtitle under the title"), r % 2));
                break;
            case 1:
                card->addRow(new QNSettingsTextField("link", std::nullopt, title, "https://example.com", false, "value", 180.0));
                break;
            case 2:
                card->addRow(new QNSettingsSlider("speaker.wave.2", std::nullopt, title, std::nullopt, 0.4, 0, 1, 0.05,
                                                  [](double v) { return QString("%1 %").arg(qRound(v * 100)); }));
                break;
            case 3:
                card->addRow(new QNSettingsPicker("globe", std::nullopt, title, std::nullopt, 1, {{1, "First"}, {2, "Second"}}));
                break;
            default:
                card->addRow(new QNSettingsStepper("timer", std::nullopt, title, std::nullopt, 250, 0, 1000, 50, "ms"));
                break;
            }
        }
        pane->addContent(card);
    }
    return pane;
}

// Shared body of the three benchmarks. A height of 0 asks for the full content height; any other
// size is used as given. Everything before the loop is setup and stays out of the timing.
void paint(benchmark::State& state, QSize size, bool switchAppearance) {
    auto pane = makePane();
    // The pane goes through show(), and so through polishing and layout, without a window
    // appearing on the screen.
    pane->setAttribute(Qt::WA_DontShowOnScreen);
    pane->resize(size);
    pane->show();
    QApplication::processEvents();
    if (size.height() == 0) { // the whole content, all 50 rows
        // The height depends on the width because text can wrap, so it is asked for at the final
        // width, after the first layout. The second processEvents() lets the layout settle at the
        // new size before timing starts.
        size = QSize(size.width(), pane->widget()->heightForWidth(size.width()));
        pane->resize(size);
        QApplication::processEvents();
    }
    // Created only now, as the size may have been replaced above. One image serves all iterations,
    // so its allocation is not measured.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    bool dark = false;
    for (auto _ : state) {
        if (switchAppearance) {
            dark = !dark;
            // Inside the timed loop on purpose of the count: each iteration pays for the change of
            // appearance and the repaint after it. The first one switches to dark, the next to
            // light, so no iteration repeats the setting before it.
            AppearanceService::shared().setAppearanceSetting(dark ? "dark" : "light");
        }
        QPainter painter(&image);
        pane->render(&painter);
        // The painter must be finished before the pixels are read and before the next iteration
        // opens another one on the same image.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // The height in pixels that was really painted. For the whole-content runs this is the
    // computed height, which puts the times in proportion.
    state.counters["height"] = size.height();
}

void BM_PaneWholeContent(benchmark::State& state) { paint(state, {900, 0}, false); }
void BM_PaneWindowSized(benchmark::State& state) { paint(state, {900, 700}, false); }
void BM_PaneWholeContentAppearanceFlip(benchmark::State& state) { paint(state, {900, 0}, true); }

BENCHMARK(BM_PaneWholeContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneWindowSized)->Unit(benchmark::kMillisecond);
// Registered last: it changes the shared appearance service and leaves it at whichever setting its
// final iteration chose, which would carry over to benchmarks run after it.
BENCHMARK(BM_PaneWholeContentAppearanceFlip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which loads the platform plugin in its constructor. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
