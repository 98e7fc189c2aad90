// Times the Redragon M801 driver over FakeM801 answering each report after 1 ms (a full-speed USB control
// transfer) with the 0.1 s session pauses: readProfiles, selectProfile, and a one-button apply with its backup and
// read-back. Then the driver's own cost per report with no latency and no pauses. Prints median and worst of the runs.
#include "MouseDevices/RedragonM801.h"
#include "Support/FakeM801.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

struct Figures {
    QList<double> seconds;
    void print(const char* what, double limit) const {
        QList<double> s = seconds;
        std::sort(s.begin(), s.end());
        std::printf("%-34s median %.3f s  worst %.3f s  (limit %.2f s)\n", what, s[s.size() / 2], s.last(), limit);
    }
};

RedragonM801::Options options(const QString& backups, bool pauses) {
    RedragonM801::Options o = RedragonM801::Options::standard();
    if (!pauses) o.sleep = {};
    o.backupFolder = [backups] { return backups; };
    o.allowMainThread = true;
    return o;
}

template <class F> double timed(F work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.app.MouseDevices.info=false"));
    QTemporaryDir dir;
    constexpr int runs = 5;

    FakeM801 mouse;
    mouse.setLatency(std::chrono::milliseconds(1));
    RedragonM801 driver(mouse.connection(), options(dir.filePath("Backups/Mouse"), true));

    Figures read, select, apply;
    for (int i = 0; i < runs; ++i) {
        read.seconds << timed([&] { (void)driver.readProfiles(); });
        const int target = i % 2 ? 1 : 2;
        select.seconds << timed([&] { (void)driver.selectProfile(target); });
        auto profiles = driver.readProfiles();
        MouseProfileSettings wanted = profiles->at(0);
        wanted.buttons[3] = i % 2 ? MouseButtonAction(MouseButtonAction::Kind::back) : MouseButtonAction::key(0x04);
        apply.seconds << timed([&] {
            if (!driver.apply(wanted, 1)) std::printf("apply failed\n");
        });
    }
    // What the waits alone take here: 136 report calls of 1 ms and two 0.1 s pauses, slept as the fake does.
    Figures waits;
    for (int i = 0; i < runs; ++i)
        waits.seconds << timed([] {
            for (int call = 0; call < 136; ++call) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    waits.print("waits of a readProfiles alone", 0.40);
    read.print("readProfiles", 0.40);
    select.print("selectProfile", 0.45);
    apply.print("apply one button (backup, read-back)", 0.70);

    FakeM801 quick;
    RedragonM801 bare(quick.connection(), options(dir.filePath("Backups/Quick"), false));
    constexpr int rounds = 200;
    quick.clearLog();
    const double total = timed([&] {
        for (int i = 0; i < rounds; ++i) (void)bare.readProfiles();
    });
    const double perReport = total / quick.reportCalls() * 1e6;
    std::printf("%-34s %.2f us per report call (limit 50 us)\n", "own cost", perReport);
    return 0;
}
