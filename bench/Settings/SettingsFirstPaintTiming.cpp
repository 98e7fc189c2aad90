// showSettings() to the settings window's first paint, on a real X display:
//   scripts/with-xvfb build/bench/Settings/SettingsFirstPaintTiming [rounds]
// Prints the median and the slowest of the rounds in milliseconds; the window is closed between rounds.
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Notes the first paint of any widget inside the watched window.
class FirstPaint : public QObject {
public:
    QPointer<QWidget> window;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && window && event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == window || window->isAncestorOf(w))) painted = true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    FirstPaint probe;
    app.installEventFilter(&probe);
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        probe.painted = false;
        probe.window = nullptr;
        QElapsedTimer timer;
        timer.start();
        menu.showSettings();
        probe.window = menu.settingsWindow();
        while (!probe.painted && timer.elapsed() < 5000) app.processEvents(QEventLoop::AllEvents, 5);
        times << timer.nsecsElapsed() / 1e6;
        if (QWidget* w = menu.settingsWindow()) w->close();
        for (int k = 0; k < 10; ++k) app.processEvents();
    }
    std::sort(times.begin(), times.end());
    if (qEnvironmentVariableIsSet("QUORLIN_BENCH_DETAIL")) {
        // Where the time goes: building the view alone, per opening section.
        for (auto section : {SettingsSection::general, SettingsSection::shortcuts, SettingsSections::reachy}) {
            QElapsedTimer t;
            t.start();
            auto* view = new SettingsView(config, section);
            const double built = t.nsecsElapsed() / 1e6;
            view->resize(860, 580);
            view->show();
            app.processEvents();
            std::printf("%s: built %.1f ms, shown %.1f ms\n", qPrintable(SettingsSections::rawValue(section)), built,
                        t.nsecsElapsed() / 1e6);
            delete view;
        }
    }
    std::printf("showSettings to first paint over %d rounds: median %.1f ms, slowest %.1f ms (first round %s)\n",
                rounds, times[times.size() / 2], times.last(), "included");
    return 0;
}
