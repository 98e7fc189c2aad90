// The model comparison's derived parts for six choices, as every redraw rebuilds them: the rows with their
// best cells, the primary column and each column's action cell. Prints the time of one rebuild.
//   build/bench/Halden/ModelComparisonTiming
#include "Halden/Settings/Voice/OndelModelMeasure.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The choices differ so that the rebuild meets present and absent values: odd ones have a role,
// only number 3 is recommended, and numbers 2 and 5 have no error rate. The array of states is
// indexed by i, so it needs an entry for every choice made here.
QList<OndelModelChoices::Choice> sixChoices() {
    using State = OndelModelChoices::Choice::State;
    const State states[] = {State::inUse, State::downloaded, State::onComputer, State::notDownloaded, State::preparing, State::notDownloaded};
    QList<OndelModelChoices::Choice> choices;
    for (int i = 0; i < 6; ++i) {
        OndelModelChoices::Choice c;
        c.id = QStringLiteral("model_%1").arg(i);
        c.name = QStringLiteral("Model %1").arg(i);
        c.role = i % 2 ? std::optional<QString>(QStringLiteral("Fastest")) : std::nullopt;
        c.recommended = i == 3;
        c.blurb = QStringLiteral("A speech model that runs on this computer.");
        c.waitMs = 300 * i;
        if (i % 3 != 2) c.errorRate = OndelModelChoices::Choice::ErrorRate{QStringLiteral("word error rate"), 10 + i};
        c.languages = {i + 1, QStringLiteral("%1 languages").arg(i + 1)};
        c.readsVocabulary = i % 2 == 0;
        c.state = states[i];
        c.size = QStringLiteral("%1.%2 GB").arg(i).arg(i + 1);
        choices << c;
    }
    return choices;
}

} // namespace

int main() {
    const QList<OndelModelChoices::Choice> choices = sixChoices();
    // Names the last choice, whose state is notDownloaded, so one of the six action calls in each
    // round gets the id being installed.
    const std::optional<QString> installing = QStringLiteral("model_5");
    const std::optional<QString> progress = QStringLiteral("Downloading 1.2 MB");
    std::vector<double> us;
    // Collects something from every computed part and is printed at the end, so the compiler can't
    // drop the work being timed. A missing best cell or primary column counts as -1.
    qsizetype sink = 0;
    for (int round = 0; round < 2000; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QList<OndelModelMeasure> rows = OndelModelMeasure::all(choices);
        for (const OndelModelMeasure& row : rows) sink += row.best().value_or(-1);
        sink += OndelModelComparisonModel::primaryIndex(choices).value_or(-1);
        for (const auto& c : choices) sink += OndelModelComparisonModel::action(c, installing, progress).text.size();
        // Nanoseconds divided by 1e3 give microseconds. The clock is read before rows is
        // destroyed, so freeing the list is not included.
        us.push_back(clock.nsecsElapsed() / 1e3);
    }
    // The percentiles are read by position, so the samples must be in order: with 2,000 rounds the
    // median is element 1000 and the p99 element 1980.
    std::sort(us.begin(), us.end());
    std::printf("model comparison rebuild, six choices, %zu rounds: median %.1f us, p99 %.1f us (limit 1000 us) [%lld]\n", us.size(),
                us[us.size() / 2], us[us.size() * 99 / 100], static_cast<long long>(sink % 7));
    return 0;
}
